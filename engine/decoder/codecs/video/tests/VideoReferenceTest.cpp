// Every picture the adapters deliver against ffmpeg's decode of the same
// stream: libvpx through ffmpeg's libvpx wrappers, libavcodec's own Dirac
// decoder (the same library: identical), and ffmpeg's native Theora decoder
// for libtheora (another implementation: PSNR). Generator pictures also
// carry their index, which must match the picture's timestamp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "LogCapture.h"
#include "PictureGenerator.h"
#include "VideoTestSupport.h"

using namespace Veradin;
using namespace VideoTest;
using Veradin::Testing::LogCapture;

namespace {

void put16(std::ofstream& out, uint32_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// VP8 and VP9 packets in an IVF file, which ffmpeg reads for either codec
// (it has no reader for VP9 in Ogg).
std::string writeIvf(const DemuxedVideo& ogg, const char* fourcc) {
    const std::string path = temporaryPath(std::string("reference-") + fourcc + ".ivf");
    std::ofstream out(path, std::ios::binary);
    out.write("DKIF", 4);
    put16(out, 0);
    put16(out, 32);
    out.write(fourcc, 4);
    put16(out, ogg.video->width);
    put16(out, ogg.video->height);
    put32(out, ogg.video->rate);
    put32(out, ogg.video->channels);
    put32(out, static_cast<uint32_t>(ogg.packets.size()));
    put32(out, 0);
    for (const VideoPacket& p : ogg.packets) {
        put32(out, static_cast<uint32_t>(p.data.size()));
        put32(out, static_cast<uint32_t>(p.pts));
        put32(out, static_cast<uint32_t>(static_cast<uint64_t>(p.pts) >> 32));
        out.write(reinterpret_cast<const char*>(p.data.data()),
                  static_cast<std::streamsize>(p.data.size()));
    }
    return path;
}

// ffmpeg's pictures of the first video stream as 8-bit I420, width x height
// (cut exactly at the picture offset: without "unaligned" ffmpeg keeps an
// aligned left edge and widens the picture).
std::vector<std::vector<uint8_t>> ffmpegPictures(const std::string& file, const char* decoder,
                                                 uint32_t width, uint32_t height) {
    const std::string out = temporaryPath("reference.yuv");
    const std::string command =
        std::string("ffmpeg -v error -y -flags unaligned -c:v ") + decoder + " -i '" + file +
        "' -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuv420p '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    const size_t size = static_cast<size_t>(width) * height +
                        2 * static_cast<size_t>((width + 1) / 2) * ((height + 1) / 2);
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t at = 0; at + size <= all.size(); at += size) {
        pictures.emplace_back(all.begin() + static_cast<ptrdiff_t>(at),
                              all.begin() + static_cast<ptrdiff_t>(at + size));
    }
    return pictures;
}

struct Difference {
    double squared = 0;
    uint64_t samples = 0;
    uint64_t unequal = 0;
};

// Compares the top-left width x height region of one plane.
void comparePlane(const uint8_t* ours, uint32_t oursStride, uint32_t oursWidth, uint32_t oursHeight,
                  const uint8_t* theirs, uint32_t theirsWidth, uint32_t theirsHeight,
                  Difference& d) {
    const uint32_t w = std::min(oursWidth, theirsWidth);
    const uint32_t h = std::min(oursHeight, theirsHeight);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const int e = ours[y * oursStride + x] - theirs[y * theirsWidth + x];
            d.squared += e * e;
            d.unequal += e != 0;
            ++d.samples;
        }
    }
}

double psnr(const Difference& d) {
    return d.squared == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * d.samples / d.squared);
}

// One of our pictures against ffmpeg's of width x height, all three planes.
Difference comparePicture(const Picture& p, const std::vector<uint8_t>& theirs, uint32_t width,
                          uint32_t height) {
    const uint32_t cw = (width + 1) / 2;
    const uint32_t ch = (height + 1) / 2;
    const uint8_t* y = p.bytes.data();
    const uint8_t* u = y + static_cast<size_t>(p.width) * p.height;
    const uint8_t* v = u + static_cast<size_t>(p.width / 2) * (p.height / 2);
    const uint8_t* ty = theirs.data();
    const uint8_t* tu = ty + static_cast<size_t>(width) * height;
    const uint8_t* tv = tu + static_cast<size_t>(cw) * ch;
    Difference d;
    comparePlane(y, p.width, p.width, p.height, ty, width, height, d);
    comparePlane(u, p.width / 2, p.width / 2, p.height / 2, tu, cw, ch, d);
    comparePlane(v, p.width / 2, p.width / 2, p.height / 2, tv, cw, ch, d);
    return d;
}

struct Case {
    const char* file;
    bool generated;
    const char* reference;
    const char* ivf;
    uint32_t width;
    uint32_t height;
    // As many as ffmpeg's: Theora duplicate frames (empty packets) give none.
    size_t pictures;
    bool sameLibrary;
};

} // namespace

TEST(VideoReferenceTest, PicturesEqualTheReferenceDecodeAndCarryTheirTimes) {
    const Case cases[] = {
        {"theora-160x120.ogg", true, "theora", nullptr, 160, 120, 50, false},
        {"theora-1920x1080.ogg", true, "theora", nullptr, 1920, 1080, 5, false},
        {"vp8-160x120.ogg", true, "libvpx", "VP80", 160, 120, 50, true},
        {"vp9-160x120.ogg", true, "libvpx-vp9", "VP90", 160, 120, 50, true},
        {"dirac-160x120.ogg", true, "dirac", nullptr, 160, 120, 50, true},
        {"sample.oggtheora", false, "theora", nullptr, 300, 200, 56, false},
        {"multiplex.ogg", false, "theora", nullptr, 500, 500, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = c.generated ? fixture(c.file) : external(c.file);
        DemuxedVideo ogg(path);
        ASSERT_NE(ogg.video, nullptr);
        VideoDecoder* decoder = openAdapter(*ogg.video);
        ASSERT_NE(decoder, nullptr);
        const std::vector<Picture> ours = decodeAll(*decoder, *ogg.video, ogg.packets);
        closeAdapter(decoder);
        const std::string source = c.ivf != nullptr ? writeIvf(ogg, c.ivf) : path;
        const auto theirs = ffmpegPictures(source, c.reference, c.width, c.height);
        if (source != path) {
            std::remove(source.c_str());
        }
        ASSERT_EQ(ours.size(), c.pictures);
        ASSERT_EQ(theirs.size(), ours.size());
        Difference d;
        double worst = INFINITY;
        for (size_t k = 0; k < theirs.size(); ++k) {
            const Picture& p = ours[k];
            const Difference one = comparePicture(p, theirs[k], c.width, c.height);
            worst = std::min(worst, psnr(one));
            d.squared += one.squared;
            d.samples += one.samples;
            d.unequal += one.unequal;
            if (c.generated) {
                const int64_t index = MakeRecording::PictureGenerator::readIndex(
                    p.bytes.data(), c.width, c.height, p.width);
                const int64_t expected = static_cast<int64_t>(std::llround(
                    p.pts * 1e-9 * ogg.video->rate / static_cast<double>(ogg.video->channels)));
                EXPECT_EQ(index, expected) << "picture " << k << " at " << p.pts << " ns";
            }
        }
        std::printf("%-20s %3zu pictures %4ux%-4u against ffmpeg -c:v %-10s: %s, PSNR %.2f dB "
                    "(worst picture %.2f dB)\n",
                    c.file, ours.size(), c.width, c.height, c.reference,
                    d.unequal == 0 ? "identical" : "different", psnr(d), worst);
        if (c.sameLibrary) {
            EXPECT_EQ(d.unequal, 0u);
        } else {
            EXPECT_GE(worst, 40.0);
        }
    }
}

namespace {

struct FormatCase {
    const char* pixelFormat;
    uint32_t width;
    uint32_t height;
    const char* container;
    // The decoder's note on the conversion; empty for none.
    const char* logged;
};

// Odd sizes only where ffmpeg keeps the chroma columns as they are: it
// scales 177 full-width chroma columns to 89, not to the 2x2 means, which
// moves sharp chroma edges by up to a sample.
const FormatCase kFormats[] = {
    {"yuv444p", 176, 144, "webm", "Converting 4:4:4 8-bit pictures to 8-bit 4:2:0."},
    {"yuv422p", 176, 144, "mkv", "Converting 4:2:2 8-bit pictures to 8-bit 4:2:0."},
    {"yuv440p", 176, 144, "webm", "Converting 4:4:0 8-bit pictures to 8-bit 4:2:0."},
    {"gbrp", 176, 144, "webm", "Converting GBR 4:4:4 8-bit pictures to 8-bit 4:2:0."},
    {"yuv420p10le", 176, 144, "webm", "Converting 4:2:0 10-bit pictures to 8-bit 4:2:0."},
    {"yuv444p12le", 176, 144, "mkv", "Converting 4:4:4 12-bit pictures to 8-bit 4:2:0."},
    {"yuv422p10le", 177, 145, "webm", "Converting 4:2:2 10-bit pictures to 8-bit 4:2:0."},
    {"gbrp12le", 176, 144, "webm", "Converting GBR 4:4:4 12-bit pictures to 8-bit 4:2:0."},
    {"yuv420p", 177, 145, "webm", ""},
};

// Worst picture PSNR of ours against ffmpeg's, which must be as many.
double worstPsnr(const std::vector<Picture>& ours, const std::vector<std::vector<uint8_t>>& theirs,
                 uint32_t width, uint32_t height) {
    EXPECT_EQ(ours.size(), theirs.size());
    double worst = INFINITY;
    for (size_t k = 0; k < std::min(ours.size(), theirs.size()); ++k) {
        worst = std::min(worst, psnr(comparePicture(ours[k], theirs[k], width, height)));
    }
    return worst;
}

} // namespace

// VP9 profiles 1 to 3 carry 4:4:4, 4:2:2, 4:4:0, GBR and 10 or 12 bits: the
// adapter converts them to 8-bit I420 close to ffmpeg's own conversion of
// the same decode to yuv420p (BT.601 for GBR, averaged chroma, rounded
// depth).
TEST(VideoReferenceTest, Vp9PicturesOfEveryFormatAreConvertedLikeFfmpeg) {
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.pixelFormat);
        const std::string path = encodeVp9(c.pixelFormat, c.width, c.height, c.container);
        DemuxedVideo video(path);
        ASSERT_NE(video.video, nullptr);
        LogCapture log;
        VideoDecoder* decoder = openAdapter(*video.video);
        ASSERT_NE(decoder, nullptr);
        const std::vector<Picture> ours = decodeAll(*decoder, *video.video, video.packets);
        closeAdapter(decoder);
        const auto theirs = ffmpegPictures(path, "libvpx-vp9", c.width, c.height);
        std::remove(path.c_str());
        ASSERT_EQ(ours.size(), 10u);
        const double worst = worstPsnr(ours, theirs, c.width, c.height);
        std::printf("vp9 %-12s %ux%u against ffmpeg -pix_fmt yuv420p: worst picture %.2f dB\n",
                    c.pixelFormat, c.width, c.height, worst);
        EXPECT_GE(worst, 35.0);
        EXPECT_EQ(log.count("ERROR"), 0u);
        if (c.logged[0] != '\0') {
            EXPECT_TRUE(log.contains("INFO", "VPX decoder", c.logged));
        }
    }
}

// A keyframe may switch profile, depth and colour space: each picture is
// converted in the format it arrives in.
TEST(VideoReferenceTest, Vp9FormatChangesAtKeyframesAreFollowed) {
    std::vector<VideoPacket> packets;
    std::vector<std::vector<uint8_t>> theirs;
    std::unique_ptr<DemuxedVideo> first;
    for (const char* format : {"yuv420p", "yuv444p12le", "gbrp", "yuv420p"}) {
        const std::string path = encodeVp9(format, 176, 144, "webm");
        auto video = std::make_unique<DemuxedVideo>(path);
        ASSERT_NE(video->video, nullptr);
        const int64_t offset = packets.empty() ? 0 : packets.back().pts + 100;
        for (VideoPacket p : video->packets) {
            p.pts += offset;
            packets.push_back(std::move(p));
        }
        const auto pictures = ffmpegPictures(path, "libvpx-vp9", 176, 144);
        std::remove(path.c_str());
        theirs.insert(theirs.end(), pictures.begin(), pictures.end());
        if (first == nullptr) {
            first = std::move(video);
        }
    }
    LogCapture log;
    VideoDecoder* decoder = openAdapter(*first->video);
    ASSERT_NE(decoder, nullptr);
    const std::vector<Picture> ours = decodeAll(*decoder, *first->video, packets);
    closeAdapter(decoder);
    ASSERT_EQ(ours.size(), 40u);
    EXPECT_GE(worstPsnr(ours, theirs, 176, 144), 35.0);
    EXPECT_EQ(log.count("ERROR"), 0u);
    EXPECT_TRUE(
        log.contains("INFO", "VPX decoder", "Converting 4:4:4 12-bit pictures to 8-bit 4:2:0."));
    EXPECT_TRUE(
        log.contains("INFO", "VPX decoder", "Converting GBR 4:4:4 8-bit pictures to 8-bit 4:2:0."));
}
