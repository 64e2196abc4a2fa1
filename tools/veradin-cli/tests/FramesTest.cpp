// veradin-cli frames against ffmpeg's decode of the same stream, and the
// span that --from and --to select.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "MediaFiles.h"
#include "PictureGenerator.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}

std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

struct FramesCase {
    std::string file;
    // ffmpeg's decoder for the stream.
    const char* decoder;
    // The visible picture, which the engine's frame may exceed (an Ogg
    // Theora frame is the coded size, its margin below and right black).
    uint32_t width;
    uint32_t height;
    // Only the pictures before this time (ms); 0: all of them. A bound
    // between pictures: one at the bound itself lies just before it by the
    // engine's frame-rate time base and on it by ffmpeg's.
    int toMs = 0;
};

// libvpx decodes both; ffmpeg decodes Theora itself.
bool sameLibrary(const FramesCase& c) {
    return std::string(c.decoder).rfind("libvpx", 0) == 0;
}

void PrintTo(const FramesCase& c, std::ostream* os) {
    *os << c.file;
}

// Peak signal-to-noise ratio of `ours` against `reference` over the
// reference's visible picture; infinity when identical.
double psnr(const Picture& ours, const Picture& reference) {
    double squares = 0;
    size_t count = 0;
    const uint8_t* a = ours.data.data();
    const uint8_t* b = reference.data.data();
    for (int plane = 0; plane < 3; ++plane) {
        const uint32_t w = plane == 0 ? reference.width : (reference.width + 1) / 2;
        const uint32_t h = plane == 0 ? reference.height : (reference.height + 1) / 2;
        const uint32_t ourStride = plane == 0 ? ours.width : (ours.width + 1) / 2;
        // The engine's pictures keep chroma halves rounded down: the last
        // chroma column and row of an odd size are the writer's copies.
        const uint32_t columns = plane == 0 ? w : std::min(w, ours.width / 2);
        const uint32_t rows = plane == 0 ? h : std::min(h, ours.height / 2);
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < columns; ++x) {
                const double d = static_cast<double>(a[y * ourStride + x]) - b[y * w + x];
                squares += d * d;
                ++count;
            }
        }
        a += static_cast<size_t>(ourStride) * (plane == 0 ? ours.height : (ours.height + 1) / 2);
        b += static_cast<size_t>(w) * h;
    }
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * count / squares);
}

class FramesMatchFfmpeg : public testing::TestWithParam<FramesCase> {};

TEST_P(FramesMatchFfmpeg, PictureForPicture) {
    const FramesCase& c = GetParam();
    const std::string directory = freshDirectory();
    const std::string out = directory + "/out.y4m";
    std::vector<std::string> arguments = {"frames", c.file, "-o", out};
    std::string span;
    if (c.toMs > 0) {
        arguments.insert(arguments.end(), {"--to", std::to_string(c.toMs)});
        span = " -t " + std::to_string(c.toMs / 1000.0);
    }
    const CommandResult written = runCli(arguments);
    ASSERT_EQ(written.status, 0) << written.err;
    const std::vector<Picture> ours = readY4m(out);

    const std::string raw = directory + "/reference.yuv";
    const std::string command = std::string("ffmpeg -v error -y -flags unaligned -c:v ") +
                                c.decoder + " -i '" + c.file + "' -map 0:v:0" + span +
                                " -f rawvideo -pix_fmt yuv420p '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<Picture> reference = readI420(raw, c.width, c.height);
    ASSERT_FALSE(reference.empty());
    ASSERT_EQ(ours.size(), reference.size());
    double worst = INFINITY;
    size_t identical = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_GE(ours[i].width, c.width);
        ASSERT_GE(ours[i].height, c.height);
        const double value = psnr(ours[i], reference[i]);
        identical += std::isinf(value);
        worst = std::min(worst, value);
    }
    std::printf("%s: %zu pictures of %ux%u, %zu identical to ffmpeg's, worst PSNR %.1f dB\n",
                c.file.c_str(), ours.size(), ours[0].width, ours[0].height, identical, worst);
    if (sameLibrary(c)) {
        EXPECT_EQ(identical, ours.size());
    } else {
        EXPECT_GE(worst, 40.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, FramesMatchFfmpeg,
    testing::Values(
        FramesCase{fixture("vp8-160x120.ogg"), "libvpx", 160, 120},
        FramesCase{fixture("theora-160x120.ogg"), "theora", 160, 120},
        FramesCase{fixture("webm-opus-13ch-vp9.webm"), "libvpx-vp9", 160, 120},
        FramesCase{fixture("mkv-vorbis-theora.mkv"), "theora", 160, 120},
        FramesCase{external("sample.oggtheora"), "theora", 300, 200},
        FramesCase{external("bbb_480p_vp9_opus_1second.webm"), "libvpx-vp9", 854, 480},
        // Written by other programs: 64-bit track UIDs, an odd
        // size, pictures in BlockGroups, no frame duration.
        FramesCase{external("other-programs/bbb_642x642_768kbps_30fps_vp9.webm"), "libvpx-vp9", 642,
                   642, 2010},
        FramesCase{external("other-programs/bear-vp9-odd-dimensions.webm"), "libvpx-vp9", 161, 121,
                   2010},
        FramesCase{external("other-programs/no_duration.webm"), "libvpx-vp9", 1280, 720, 2010},
        FramesCase{external("other-programs/transparent.webm"), "libvpx-vp9", 200, 200, 2010},
        FramesCase{external("other-programs/test_stereo_left_right.webm"), "libvpx-vp9", 256, 144,
                   2010}));

// --from and --to select the pictures by their time on the recording's time
// line; each picture shows its index, 25 to the second.
TEST(FramesSpan, StartsAndEndsAtTheAskedTimes) {
    struct Span {
        const char* file;
        int from;
        int to;
        int64_t first;
        int64_t last;
    };
    for (const Span& s : {Span{"seek-theora-vorbis-30s.ogg", 10000, 11000, 250, 274},
                          Span{"seek-vp8-opus-30s.mkv", 12345, 13000, 309, 324},
                          Span{"seek-vp8-opus-30s.mkv", 29000, 0, 725, 749}}) {
        const std::string out = freshDirectory() + "/out.y4m";
        std::vector<std::string> arguments = {"frames", fixture(s.file), "-o",
                                              out,      "--from",        std::to_string(s.from)};
        if (s.to > 0) {
            arguments.insert(arguments.end(), {"--to", std::to_string(s.to)});
        }
        const CommandResult written = runCli(arguments);
        ASSERT_EQ(written.status, 0) << written.err;
        const std::vector<Picture> pictures = readY4m(out);
        ASSERT_EQ(pictures.size(), static_cast<size_t>(s.last - s.first + 1)) << s.file;
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(MakeRecording::PictureGenerator::readIndex(pictures[i].data.data(), 160, 120,
                                                                 pictures[i].width),
                      s.first + static_cast<int64_t>(i))
                << s.file << " from " << s.from << ", picture " << i;
        }
    }
}

} // namespace
