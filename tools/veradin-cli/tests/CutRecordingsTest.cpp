// Matroska and WebM recordings cut short, as a recorder that crashes leaves
// them (the Segment and the last Cluster reach past the end of the file):
// each plays up to the cut, as the whole file plays up to there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "MediaFiles.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}

int64_t durationMs(const std::string& json) {
    std::smatch match;
    return std::regex_search(json, match, std::regex("\"duration_ms\": ([0-9]+)"))
               ? std::stoll(match[1])
               : -1;
}

struct Rendered {
    std::vector<float> sound;
    uint32_t rate = 0;
    std::vector<Picture> pictures;
};

Rendered play(const std::string& path, const std::string& directory,
              const std::vector<std::string>& span = {}) {
    Rendered r;
    std::vector<std::string> arguments = {"render", path, "-o", directory + "/out.wav"};
    arguments.insert(arguments.end(), span.begin(), span.end());
    const CommandResult sound = runCli(arguments);
    EXPECT_EQ(sound.status, 0) << sound.err;
    if (sound.status == 0) {
        r.sound = readWav(directory + "/out.wav", r.rate);
    }
    arguments = {"frames", path, "-o", directory + "/out.y4m"};
    arguments.insert(arguments.end(), span.begin(), span.end());
    const CommandResult pictures = runCli(arguments);
    EXPECT_EQ(pictures.status, 0) << pictures.err;
    if (pictures.status == 0) {
        r.pictures = readY4m(directory + "/out.y4m");
    }
    return r;
}

// Signal-to-noise ratio of `ours` against the start of `reference`.
double snr(const std::vector<float>& reference, const std::vector<float>& ours) {
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < std::min(reference.size(), ours.size()); ++i) {
        const double d = static_cast<double>(ours[i]) - reference[i];
        signal += static_cast<double>(reference[i]) * reference[i];
        noise += d * d;
    }
    return noise == 0 ? 1000 : 10 * std::log10(signal / noise);
}

class CutRecording : public testing::TestWithParam<const char*> {};

TEST_P(CutRecording, PlaysUpToTheCut) {
    const std::string whole = fixture(GetParam());
    const std::string directory = freshDirectory();
    const std::string bytes = readFile(whole);
    const int64_t wholeMs = durationMs(runCli({"info", "--json", whole}).out);
    const Rendered all = play(whole, directory);
    ASSERT_FALSE(all.sound.empty());
    for (const int percent : {50, 90, 99}) {
        SCOPED_TRACE(percent);
        const std::string cut = directory + "/cut-" + std::to_string(percent) + ".mkv";
        FILE* out = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size() * percent / 100, out);
        std::fclose(out);

        const CommandResult info = runCli({"info", "--json", cut});
        ASSERT_EQ(info.status, 0) << info.err;
        const int64_t ms = durationMs(info.out);
        const Rendered part = play(cut, directory);
        std::printf("%s cut at %d %%: %lld of %lld ms, %zu samples, %zu pictures\n", GetParam(),
                    percent, static_cast<long long>(ms), static_cast<long long>(wholeMs),
                    part.sound.size(), part.pictures.size());
        // What is there, as the whole file plays it up to there.
        ASSERT_FALSE(part.sound.empty());
        ASSERT_LE(part.sound.size(), all.sound.size());
        EXPECT_TRUE(std::equal(part.sound.begin(), part.sound.end(), all.sound.begin()));
        ASSERT_LE(part.pictures.size(), all.pictures.size());
        for (size_t i = 0; i < part.pictures.size(); ++i) {
            ASSERT_EQ(part.pictures[i].data, all.pictures[i].data) << "picture " << i;
        }
        // Its duration is that of what is there (the last 1 % may hold only
        // the cues): within a picture and a block of sound (Opus 20 ms,
        // Vorbis up to 23 ms at 44.1 kHz) of where its sound ends.
        const int64_t soundMs = static_cast<int64_t>(part.sound.size()) * 1000 / part.rate;
        EXPECT_GT(ms, 0);
        EXPECT_LE(ms, wholeMs);
        EXPECT_NEAR(static_cast<double>(ms), static_cast<double>(soundMs), 70.0);
        // A jump into the cut file, whose cues are gone, walks its clusters
        // and lands where the whole file's cues lead (the decoders settle
        // within their pre-roll, so the sound matches, if not bit for bit).
        const std::vector<std::string> from = {"--from", std::to_string(ms / 2)};
        const Rendered later = play(cut, directory, from);
        const Rendered wholeLater = play(whole, directory, from);
        ASSERT_FALSE(later.sound.empty());
        ASSERT_LE(later.sound.size(), wholeLater.sound.size());
        EXPECT_GE(snr(wholeLater.sound, later.sound), 50.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, CutRecording,
                         testing::Values("mkv-vorbis-theora.mkv", "webm-opus-13ch-vp9.webm",
                                         "seek-vp8-opus-30s.mkv", "mkv-live.mkv"));

} // namespace
