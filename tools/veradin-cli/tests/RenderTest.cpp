// veradin-cli render against playback: the same file and settings played by
// veradin-cli play through real PortAudio into ALSA's file plugin (unpaced,
// every sample captured) and rendered offline give the same samples, bit for
// bit: both run the same session code, which mixes and stretches, and only
// the output differs. Files with a picture run on the wall clock in playback
// (their capture through an unpaced device is not reproducible), so they are
// checked against ffmpeg's decode instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "MediaFiles.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}

struct RenderCase {
    const char* file;
    std::vector<std::string> settings;
    int64_t fromMs;
    int64_t toMs;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.file;
    for (const std::string& s : c.settings) {
        *os << ' ' << s;
    }
    *os << " from " << c.fromMs << " to " << c.toMs;
}

// The speed factor of the settings.
double speedOf(const std::vector<std::string>& settings) {
    for (size_t i = 0; i + 1 < settings.size(); ++i) {
        if (settings[i] == "--speed") {
            return std::atof(settings[i + 1].c_str());
        }
    }
    return 1.0;
}

class RenderMatchesPlayback : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderMatchesPlayback, SampleForSample) {
    const RenderCase& c = GetParam();
    const std::string file = fixture(c.file);
    const char* capture = std::getenv("VERADIN_CAPTURE_FILE");
    ASSERT_NE(capture, nullptr) << "runs in a capturing sound environment";
    std::remove(capture);

    std::vector<std::string> play = {"play", file};
    play.insert(play.end(), c.settings.begin(), c.settings.end());
    if (c.fromMs > 0) {
        play.insert(play.end(), {"--start", std::to_string(c.fromMs)});
    }
    const CommandResult played = runCli(play);
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<float> captured = readFloats(capture);

    const std::string out = freshDirectory() + "/out.wav";
    std::vector<std::string> render = {"render", file, "-o", out};
    render.insert(render.end(), c.settings.begin(), c.settings.end());
    if (c.fromMs > 0) {
        render.insert(render.end(), {"--from", std::to_string(c.fromMs)});
    }
    if (c.toMs > 0) {
        render.insert(render.end(), {"--to", std::to_string(c.toMs)});
    }
    const CommandResult rendered = runCli(render);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    EXPECT_EQ(rendered.err, "");
    uint32_t rate = 0;
    const std::vector<float> samples = readWav(out, rate);
    ASSERT_FALSE(samples.empty());

    // Playback and the render both start at the asked time.
    const double speed = speedOf(c.settings);
    size_t skip = 0;
    // The render's first sample lies within a millisecond of playback's.
    const auto slack = static_cast<size_t>(std::ceil(rate / 1000.0 / speed));
    const auto differingFrom = [&](size_t start) {
        size_t count = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            count += start + i >= captured.size() || samples[i] != captured[start + i];
        }
        return count;
    };
    size_t differing = differingFrom(skip);
    for (size_t start = skip > slack ? skip - slack : 0; start <= skip + slack && differing != 0;
         ++start) {
        if (differingFrom(start) == 0) {
            skip = start;
            differing = 0;
        }
    }
    std::printf("%s: %zu samples at %u Hz from captured sample %zu, %zu differ\n", c.file,
                samples.size(), rate, skip, differing);
    EXPECT_EQ(differing, 0u);
    if (c.toMs > 0) {
        EXPECT_EQ(samples.size(),
                  static_cast<size_t>(std::llround((c.toMs - c.fromMs) * rate / 1000.0 / speed)));
    } else {
        EXPECT_EQ(samples.size() + skip, captured.size()) << "both run to the end of the file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, RenderMatchesPlayback,
    testing::Values(
        // The courtroom recording at every speed, from a point within a
        // second, with a channel muted by code and one quieter by index.
        RenderCase{"speex-courtroom-13ch-10min.ogg",
                   {"--speed", "0.5", "--mute", "SED", "--volume", "3=0.3"},
                   61234,
                   63000},
        RenderCase{"speex-courtroom-13ch-10min.ogg",
                   {"--speed", "1", "--mute", "SED", "--volume", "3=0.3"},
                   61234,
                   63000},
        RenderCase{"speex-courtroom-13ch-10min.ogg",
                   {"--speed", "2", "--mute", "SED", "--volume", "3=0.3", "--master", "0.7"},
                   299999,
                   305000},
        // Whole files, each codec and Matroska.
        RenderCase{"vorbis-13ch.ogg",
                   {"--master", "0.8", "--volume", "0=0.5", "--mute", "2", "--mute", "Świadek"},
                   0,
                   0},
        RenderCase{"opus-13ch-family255.ogg", {"--speed", "2", "--volume", "PROT=0.4"}, 700, 0},
        RenderCase{"pcm-float-2ch.ogg", {"--speed", "0.5", "--mute", "1"}, 0, 0},
        RenderCase{"mkv-audio-ids-5-7-9.mkv", {"--speed", "2"}, 1000, 0},
        RenderCase{"mkv-no-tags.mkv", {"--speed", "0.5", "--volume", "1=0.2"}, 250, 1750},
        // Positions count from a beginning at 2 s.
        RenderCase{"ogg-audio-start-2s.ogg", {"--speed", "1"}, 500, 1500}));

// A file with a picture renders its sound alone: with one channel playing at
// full volume the output is that channel as ffmpeg decodes it, to its end.
TEST(RenderWithPicture, IsTheSoundAsFfmpegDecodesIt) {
    for (const char* name : {"theora-160x120.ogg", "mkv-vorbis-theora.mkv"}) {
        const std::string file = fixture(name);
        const std::string directory = freshDirectory();
        const std::string out = directory + "/out.wav";
        const CommandResult rendered = runCli({"render", file, "-o", out, "--mute", "1"});
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        uint32_t rate = 0;
        const std::vector<float> samples = readWav(out, rate);
        const std::string reference = directory + "/reference.f32";
        const std::string command = "ffmpeg -v error -y -c:a libvorbis -i '" + file +
                                    "' -map 0:a:0 -af 'pan=mono|c0=c0' -f f32le '" + reference +
                                    "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<float> expected = readFloats(reference);
        // To the last sample: in Ogg 2 s, in Matroska the decoder's whole
        // output, as nothing trims it.
        ASSERT_EQ(samples.size(), expected.size());
        double signal = 0;
        double noise = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            signal += static_cast<double>(expected[i]) * expected[i];
            noise += (static_cast<double>(samples[i]) - expected[i]) *
                     (static_cast<double>(samples[i]) - expected[i]);
        }
        const double snr = 10 * std::log10(signal / (noise > 0 ? noise : 1e-30));
        std::printf("%s: rendered channel 0 against ffmpeg's decode: SNR %.1f dB\n", name, snr);
        EXPECT_GE(snr, 60.0) << name;
    }
}

} // namespace

namespace {

std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

struct OtherProgramCase {
    const char* file;
    // ffmpeg's decoder, the library the engine uses too.
    const char* decoder;
    uint32_t channels;
};

void PrintTo(const OtherProgramCase& c, std::ostream* os) {
    *os << c.file;
}

class RenderOtherPrograms : public testing::TestWithParam<OtherProgramCase> {};

// Each channel playing alone at full volume renders as that channel of
// ffmpeg's decode, over the whole file: at least 60 dB SNR, lengths within
// one codec frame (a long Vorbis block gives 1,024 samples).
TEST_P(RenderOtherPrograms, EachChannelIsFfmpegsDecode) {
    const OtherProgramCase& c = GetParam();
    const std::string file = external(c.file);
    const std::string directory = freshDirectory();
    // ffmpeg's libopus decoder gives 16-bit samples unless asked for floats.
    // ffmpeg orders six channels by its 5.1 layout, the stream (and the
    // engine) by the Vorbis order: FL FC FR RL RR LFE.
    const uint32_t sixChannels[] = {0, 2, 1, 4, 5, 3};
    for (uint32_t k = 0; k < c.channels; ++k) {
        const std::string out = directory + "/out" + std::to_string(k) + ".wav";
        std::vector<std::string> arguments = {"render", file, "-o", out};
        for (uint32_t other = 0; other < c.channels; ++other) {
            if (other != k) {
                arguments.insert(arguments.end(), {"--mute", std::to_string(other)});
            }
        }
        const CommandResult rendered = runCli(arguments);
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        uint32_t rate = 0;
        const std::vector<float> samples = readWav(out, rate);

        const std::string reference = directory + "/reference" + std::to_string(k) + ".f32";
        const uint32_t theirs = c.channels == 6 ? sixChannels[k] : k;
        const std::string command =
            std::string("ffmpeg -v error -y -request_sample_fmt flt -c:a ") + c.decoder + " -i '" +
            file + "' -map 0:a:0 -af 'pan=mono|c0=c" + std::to_string(theirs) + "' -f f32le '" +
            reference + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<float> expected = readFloats(reference);
        const auto difference =
            static_cast<int64_t>(samples.size()) - static_cast<int64_t>(expected.size());
        EXPECT_LE(std::abs(difference), 1024) << c.file << " channel " << k;
        double signal = 0;
        double noise = 0;
        for (size_t i = 0; i < std::min(samples.size(), expected.size()); ++i) {
            signal += static_cast<double>(expected[i]) * expected[i];
            noise += (static_cast<double>(samples[i]) - expected[i]) *
                     (static_cast<double>(samples[i]) - expected[i]);
        }
        // Silence (two of the files) has no ratio: it must stay silence.
        const double snr = noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
        std::printf("%s channel %u: %zu samples, ffmpeg %zu, SNR %.1f dB\n", c.file, k,
                    samples.size(), expected.size(), snr);
        EXPECT_GE(snr, 60.0) << c.file << " channel " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, RenderOtherPrograms,
    testing::Values(OtherProgramCase{"other-programs/opus-5.1.mka", "libopus", 6},
                    OtherProgramCase{"other-programs/bear-opus-negative-gain.mka", "libopus", 2},
                    OtherProgramCase{"other-programs/bear_duplicate_header.opus", "libopus", 2},
                    OtherProgramCase{"other-programs/no_duration.webm", "libopus", 2},
                    OtherProgramCase{"other-programs/transparent.webm", "libvorbis", 2},
                    // Refused before: stereo Opus without a mapping table, a
                    // 64-bit track UID.
                    OtherProgramCase{"bear.opus", "libopus", 2},
                    OtherProgramCase{"bear-opus.mka", "libopus", 2},
                    OtherProgramCase{"bbb_1ch_48kHz_q10_opus.webm", "libopus", 1}));

} // namespace
