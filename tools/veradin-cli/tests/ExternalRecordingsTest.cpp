// veradin-cli info, render and frames on every recording of the shared
// test data (written by other programs), against ffprobe and ffmpeg: the
// streams and the duration, the sound to its last sample, the pictures; or
// the refusal that names its reason; damaged files end every command with
// an answer, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "CommandOutput.h"
#include "MediaFiles.h"

namespace {

using Veradin::Testing::commandOutput;
using Veradin::Testing::split;

enum class Expect {
    PLAYS,
    // Every command exits with 2 and names the reason.
    REFUSED,
    // Damaged: every command answers (0 or 2), none crashes.
    DAMAGED,
};

struct ExternalCase {
    const char* file;
    Expect expect;
    // PLAYS: how far the sound's length may differ from ffmpeg's, in
    // samples: one codec frame (Opus 20 ms, a long Vorbis block, a Speex
    // packet). REFUSED: unused.
    uint32_t frame;
    // REFUSED: the reason, matched against standard error.
    const char* reason = nullptr;
};

void PrintTo(const ExternalCase& c, std::ostream* os) {
    *os << c.file;
}

std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// A stream as ffprobe sees it (cover pictures left out).
struct Probed {
    std::string codec;
    std::string type;
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

std::vector<Probed> probeStreams(const std::string& path) {
    std::vector<Probed> streams;
    std::stringstream lines(commandOutput(
        "ffprobe -v error -show_entries stream=codec_name,codec_type,sample_rate,channels,width,"
        "height:stream_disposition=attached_pic -of csv=p=0 " +
        quoted(path) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto f = split(line, ',');
        if (f.size() < 2 || f.back() == "1") {
            continue;
        }
        Probed p;
        p.codec = f[0];
        p.type = f[1];
        if (p.type == "audio" && f.size() >= 5) {
            p.rate = static_cast<uint32_t>(std::stoul(f[2]));
            p.channels = static_cast<uint32_t>(std::stoul(f[3]));
        } else if (p.type == "video" && f.size() >= 5) {
            p.width = static_cast<uint32_t>(std::stoul(f[2]));
            p.height = static_cast<uint32_t>(std::stoul(f[3]));
        } else {
            continue;
        }
        streams.push_back(p);
    }
    return streams;
}

// A number field of veradin-cli info --json, -1 when it is null or absent.
int64_t jsonNumber(const std::string& json, const std::string& key, size_t from = 0) {
    std::smatch match;
    const std::string rest = json.substr(from);
    if (!std::regex_search(rest, match, std::regex("\"" + key + "\": (-?[0-9]+)"))) {
        return -1;
    }
    return std::stoll(match[1]);
}

std::string jsonText(const std::string& json, const std::string& key, size_t from) {
    std::smatch match;
    const std::string rest = json.substr(from);
    return std::regex_search(rest, match, std::regex("\"" + key + "\": \"([^\"]*)\""))
               ? match[1].str()
               : "";
}

// ffprobe's duration of the file in milliseconds, -1 when it has none.
int64_t probeDurationMs(const std::string& path) {
    const std::string out = commandOutput("ffprobe -v error -show_entries format=duration -of "
                                          "csv=p=0 " +
                                          quoted(path) + " 2>/dev/null");
    return out.empty() || out[0] == 'N' ? -1
                                        : static_cast<int64_t>(std::llround(std::stod(out) * 1000));
}

// One frame period of the first video stream by ffprobe's frame rate, in
// milliseconds rounded up.
int64_t videoPeriodMs(const std::string& path) {
    const auto f = split(commandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=r_frame_rate -of csv=p=0 " +
                                       quoted(path) + " 2>/dev/null"),
                         '/');
    if (f.size() != 2 || std::stoll(f[0]) <= 0) {
        return 0;
    }
    return (1000 * std::stoll(f[1]) + std::stoll(f[0]) - 1) / std::stoll(f[0]);
}

// Milliseconds where the last picture of the first video stream stops
// showing (its start plus its duration), or -1.
int64_t videoEndMs(const std::string& path) {
    const std::string out = commandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,duration_time -of "
        "csv=p=0 " +
        quoted(path) + " 2>/dev/null");
    double end = -1;
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto f = split(line, ',');
        if (f.size() >= 2 && f[0] != "N/A" && f[1] != "N/A") {
            end = std::max(end, std::stod(f[0]) + std::stod(f[1]));
        }
    }
    return end < 0 ? -1 : static_cast<int64_t>(std::llround(end * 1000));
}

// How far `ours` lies from `reference` over their common length: the
// signal-to-noise ratio (dB), and the noise's level (RMS, full scale 1).
struct Agreement {
    double snr;
    double noise;
};

Agreement compare(const std::vector<float>& reference, const std::vector<float>& ours) {
    double signal = 0;
    double noise = 0;
    const size_t n = std::min(reference.size(), ours.size());
    for (size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(ours[i]) - reference[i];
        signal += static_cast<double>(reference[i]) * reference[i];
        noise += d * d;
    }
    return {noise == 0 ? INFINITY : 10 * std::log10(signal / noise),
            n == 0 ? 0 : std::sqrt(noise / static_cast<double>(n))};
}

// ffmpeg's decoders of the codec libraries the engine uses, where ffmpeg
// has its own as well.
std::string libraryDecoder(const std::string& codec) {
    return codec == "opus" ? "-c:a libopus " : codec == "speex" ? "-c:a libspeex " : "";
}

class ExternalRecording : public testing::TestWithParam<ExternalCase> {};

TEST_P(ExternalRecording, PlaysAsFfmpegDoesOrNamesTheReason) {
    const ExternalCase& c = GetParam();
    const std::string path = external(c.file);
    const std::string directory = freshDirectory();
    const CommandResult info = runCli({"info", path, "--json"});
    const CommandResult render = runCli({"render", path, "-o", directory + "/out.wav"});
    const CommandResult frames = runCli({"frames", path, "-o", directory + "/out.y4m"});
    if (c.expect == Expect::DAMAGED) {
        for (const CommandResult* r : {&info, &render, &frames}) {
            EXPECT_TRUE(r->status == 0 || r->status == 2) << r->status << ": " << r->err;
        }
        return;
    }
    if (c.expect == Expect::REFUSED) {
        for (const CommandResult* r : {&info, &render, &frames}) {
            EXPECT_EQ(r->status, 2) << r->err;
            EXPECT_TRUE(std::regex_search(r->err, std::regex(c.reason))) << r->err;
        }
        return;
    }
    ASSERT_EQ(info.status, 0) << info.err;

    // The streams, in file order.
    const std::vector<Probed> probed = probeStreams(path);
    size_t at = info.out.find("\"streams\"");
    const Probed* audio = nullptr;
    const Probed* video = nullptr;
    for (const Probed& p : probed) {
        at = info.out.find("\"id\"", at + 1);
        ASSERT_NE(at, std::string::npos) << "fewer streams than ffprobe's";
        EXPECT_EQ(jsonText(info.out, "type", at), p.type);
        EXPECT_EQ(p.codec.rfind(jsonText(info.out, "codec", at), 0), 0u) << p.codec;
        if (p.type == "audio") {
            EXPECT_EQ(jsonNumber(info.out, "sample_rate", at), p.rate);
            EXPECT_EQ(jsonNumber(info.out, "channels", at), p.channels);
            audio = audio != nullptr ? audio : &p;
        } else {
            EXPECT_EQ(jsonNumber(info.out, "width", at), p.width);
            EXPECT_EQ(jsonNumber(info.out, "height", at), p.height);
            video = video != nullptr ? video : &p;
        }
    }

    // The sound of channel 0 alone, to its last sample.
    int64_t soundMs = -1;
    if (audio != nullptr) {
        ASSERT_EQ(render.status, 0) << render.err;
        std::vector<std::string> arguments = {"render", path, "-o", directory + "/zero.wav"};
        for (uint32_t k = 1; k < audio->channels; ++k) {
            arguments.insert(arguments.end(), {"--mute", std::to_string(k)});
        }
        ASSERT_EQ(runCli(arguments).status, 0);
        uint32_t rate = 0;
        const std::vector<float> ours = readWav(directory + "/zero.wav", rate);
        const std::string reference = directory + "/reference.f32";
        const std::string command =
            "ffmpeg -v error -y -request_sample_fmt flt " + libraryDecoder(audio->codec) + "-i " +
            quoted(path) + " -map 0:a:0 -af 'pan=mono|c0=c0' -f f32le " + quoted(reference);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<float> theirs = readFloats(reference);
        const auto difference =
            static_cast<int64_t>(ours.size()) - static_cast<int64_t>(theirs.size());
        const Agreement agreement = compare(theirs, ours);
        std::printf("%s: %zu samples, ffmpeg %zu, SNR %.1f dB, noise %.1e\n", c.file, ours.size(),
                    theirs.size(), agreement.snr, agreement.noise);
        EXPECT_LE(std::abs(difference), static_cast<int64_t>(c.frame));
        // Near-silent files (the two Speex ones) are judged by the noise
        // alone: below -80 dB full scale, under 16-bit rounding of libspeex.
        EXPECT_TRUE(agreement.snr >= 60.0 || agreement.noise < 1e-4);
        soundMs = static_cast<int64_t>(theirs.size()) * 1000 / rate;
    } else {
        EXPECT_EQ(render.status, 2) << render.err;
    }

    // The duration: ffprobe's where it has one, else where ffmpeg's
    // pictures end; at least where ffmpeg's sound ends (ffprobe times one
    // link of a chained file).
    const int64_t probedMs = probeDurationMs(path);
    const int64_t pictureMs = video != nullptr && probedMs < 0 ? videoEndMs(path) : -1;
    const int64_t expectedMs = std::max({probedMs, soundMs, pictureMs});
    const int64_t durationMs = jsonNumber(info.out, "duration_ms");
    // Within a frame of sound, a picture's period or 30 ms.
    const int64_t tolerance =
        std::max<int64_t>({30, audio != nullptr ? c.frame * 1000 / audio->rate : 0,
                           video != nullptr ? videoPeriodMs(path) : 0});
    const int64_t start = jsonNumber(info.out, "beginning_ms");
    std::printf("%s: duration %lld ms, ffmpeg's end %lld ms\n", c.file,
                static_cast<long long>(durationMs), static_cast<long long>(expectedMs));
    if (expectedMs >= 0) {
        EXPECT_NEAR(static_cast<double>(durationMs + std::max<int64_t>(start, 0)),
                    static_cast<double>(expectedMs), static_cast<double>(tolerance));
    }

    // The pictures: as many as ffmpeg decodes, of the visible size.
    if (video == nullptr) {
        EXPECT_EQ(frames.status, 2) << frames.err;
        return;
    }
    ASSERT_EQ(frames.status, 0) << frames.err;
    const std::vector<Picture> ours = readY4m(directory + "/out.y4m");
    const std::string raw = directory + "/reference.yuv";
    // Theora's picture may lie at an odd offset in its frame.
    const std::string command = "ffmpeg -v error -y -flags unaligned -i " + quoted(path) +
                                " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " +
                                quoted(raw);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<Picture> theirs = readI420(raw, video->width, video->height);
    std::printf("%s: %zu pictures of %ux%u, ffmpeg %zu\n", c.file, ours.size(),
                ours.empty() ? 0 : ours[0].width, ours.empty() ? 0 : ours[0].height, theirs.size());
    ASSERT_EQ(ours.size(), theirs.size());
    for (const Picture& p : ours) {
        ASSERT_EQ(p.width, video->width);
        ASSERT_EQ(p.height, video->height);
    }
    // The first and the last picture, luma.
    for (const size_t i : {size_t{0}, ours.size() - 1}) {
        double squares = 0;
        const size_t luma = static_cast<size_t>(video->width) * video->height;
        for (size_t k = 0; k < luma; ++k) {
            const double d = static_cast<double>(ours[i].data[k]) - theirs[i].data[k];
            squares += d * d;
        }
        const double psnr =
            squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * luma / squares);
        EXPECT_GE(psnr, 40.0) << "picture " << i;
    }
}

constexpr uint32_t kOpus = 960;
constexpr uint32_t kVorbis = 1024;

const ExternalCase kCases[] = {
    ExternalCase{"bbb_1ch_16kHz_q10_vorbis.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"bbb_6ch_8kHz_opus.ogg", Expect::PLAYS, kOpus},
    ExternalCase{"bear_vorbis.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"bear_vorbis_gap.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"multiplex.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"bear.opus", Expect::PLAYS, kOpus},
    ExternalCase{"bbb_1ch_48kHz_q10_opus.webm", Expect::PLAYS, kOpus},
    ExternalCase{"bbb_480p_vp9_opus_1second.webm", Expect::PLAYS, kOpus},
    ExternalCase{"bear-vp9.webm", Expect::PLAYS, 0},
    ExternalCase{"bear-opus.mka", Expect::PLAYS, kOpus},
    // Speex packets of one 20 ms frame at 44.1 kHz.
    ExternalCase{"empty.spx", Expect::PLAYS, 882},
    ExternalCase{"sample.oggtheora", Expect::PLAYS, 0},
    ExternalCase{"other-programs/bbb_642x642_768kbps_30fps_vp9.webm", Expect::PLAYS, 0},
    ExternalCase{"other-programs/bear-opus-negative-gain.mka", Expect::PLAYS, kOpus},
    ExternalCase{"other-programs/bear-vp9-odd-dimensions.webm", Expect::PLAYS, 0},
    ExternalCase{"other-programs/bear_duplicate_header.opus", Expect::PLAYS, kOpus},
    ExternalCase{"other-programs/no_duration.webm", Expect::PLAYS, kOpus},
    ExternalCase{"other-programs/opus-5.1.mka", Expect::PLAYS, kOpus},
    ExternalCase{"other-programs/test_stereo_left_right.webm", Expect::PLAYS, 0},
    ExternalCase{"other-programs/transparent.webm", Expect::PLAYS, kVorbis},
    ExternalCase{"real-world/bear_flac.ogg", Expect::REFUSED, 0,
                 "coded in FLAC, which the engine does not play"},
    ExternalCase{"real-world/camera_click.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"real-world/chained_vorbis.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"real-world/discard_padding.webm", Expect::REFUSED, 0,
                 "Opus stream's codec header is missing or damaged"},
    ExternalCase{"real-world/firefox55nightly.webm", Expect::PLAYS, kOpus},
    ExternalCase{"real-world/muxed_opus.mkv", Expect::PLAYS, kOpus},
    ExternalCase{"real-world/no_audio.ogg", Expect::PLAYS, 0},
    ExternalCase{"real-world/ogg_with_image.ogg", Expect::PLAYS, kVorbis},
    ExternalCase{"real-world/splitvideo00.ogg", Expect::PLAYS, 0},
    ExternalCase{"real-world/subsample_encrypted_altref.webm", Expect::REFUSED, 0,
                 "VP9 stream is encrypted"},
    // Speex packets of one 20 ms frame at 32 kHz.
    ExternalCase{"real-world/test.spx", Expect::PLAYS, 640},
    ExternalCase{"invalid/block_ends_beyond_cluster.mkv", Expect::DAMAGED, 0},
    ExternalCase{"invalid/blockgroup_block_ends_beyond_blockgroup.mkv", Expect::DAMAGED, 0},
    ExternalCase{"invalid/fixed_lacing_bad_lace_size.mkv", Expect::DAMAGED, 0},
    ExternalCase{"invalid/invalid_vp9_bitstream-bug_1416.webm", Expect::DAMAGED, 0},
    ExternalCase{"invalid/invalid_vp9_bitstream-bug_1417.webm", Expect::DAMAGED, 0},
    ExternalCase{"invalid/lowercase-fields.ogg", Expect::DAMAGED, 0},
    ExternalCase{"invalid/primarychromaticity_fieldtoolarge.webm", Expect::DAMAGED, 0},
    ExternalCase{"invalid/projection_float_overflow.webm", Expect::DAMAGED, 0},
    ExternalCase{"invalid/segfault.oga", Expect::DAMAGED, 0},
};

INSTANTIATE_TEST_SUITE_P(Cli, ExternalRecording, testing::ValuesIn(kCases));

// The table holds every recording there is, in every section.
TEST(ExternalRecordings, TheTableCoversEveryFile) {
    std::stringstream names(commandOutput("cd " + quoted(external("")) +
                                          " && find . -type f ! -name '*.md' | sed 's|^\\./||'"));
    std::string name;
    size_t files = 0;
    while (std::getline(names, name)) {
        ++files;
        EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases),
                                [&name](const ExternalCase& c) { return name == c.file; }))
            << name << " is not in the table";
    }
    EXPECT_EQ(files, std::size(kCases));
}

} // namespace
