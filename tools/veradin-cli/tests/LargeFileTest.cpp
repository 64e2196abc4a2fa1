// Recordings above 2 GiB: info, render and frames near their end, where
// every file offset needs more than 31 bits. The files are made by
// repetition (ten coded seconds over and over) in the test's directory and
// removed afterwards. The generator's marker tone tells the second modulo
// ten, and each picture its index modulo 250.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CliRunner.h"
#include "MediaFiles.h"
#include "PictureGenerator.h"
#include "SignalGenerator.h"
#include "ToneAnalyzer.h"

namespace {

using MakeRecording::SignalGenerator;

constexpr int64_t kTwoGiB = int64_t{1} << 31;

struct LargeCase {
    const char* name;
    std::vector<std::string> content;
    int64_t seconds;
};

void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

class LargeFile : public testing::TestWithParam<LargeCase> {
protected:
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

int64_t jsonNumber(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + key.size() + 4);
}

TEST_P(LargeFile, OffsetsBeyondTwoGiBWork) {
    const LargeCase& c = GetParam();
    const std::string directory = freshDirectory();
    path = directory + "/" + c.name;
    std::vector<std::string> arguments = c.content;
    arguments.insert(arguments.end(),
                     {"--duration", std::to_string(c.seconds), "--loop", "10", path});
    const CommandResult made = runProgram(VERADIN_MAKE_RECORDING, arguments);
    ASSERT_EQ(made.status, 0) << made.err;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    std::printf("%s: %lld bytes\n", c.name, static_cast<long long>(info.st_size));
    ASSERT_GT(info.st_size, kTwoGiB);

    const CommandResult described = runCli({"info", "--json", path});
    ASSERT_EQ(described.status, 0) << described.err;
    EXPECT_EQ(jsonNumber(described.out, "beginning_ms"), 0);
    EXPECT_NEAR(static_cast<double>(jsonNumber(described.out, "duration_ms")),
                static_cast<double>(c.seconds) * 1000, 30.0);

    // Channel 0 alone near the end: each second starts with its marker, then
    // the channel's tone.
    const int64_t from = (c.seconds - 5) * 1000 - 250;
    const std::string wav = directory + "/end.wav";
    std::vector<std::string> render = {"render", path,
                                       "-o",     wav,
                                       "--from", std::to_string(from),
                                       "--to",   std::to_string(from + 4000)};
    for (int k = 1; k < 13; ++k) {
        render.insert(render.end(), {"--mute", std::to_string(k)});
    }
    const CommandResult rendered = runCli(render);
    ASSERT_EQ(rendered.status, 0) << rendered.err;
    uint32_t rate = 0;
    const std::vector<float> samples = readWav(wav, rate);
    ASSERT_EQ(samples.size(), static_cast<size_t>(4 * rate));
    const ToneAnalyzer analyzer(rate);
    for (int64_t second = c.seconds - 5; second < c.seconds - 1; ++second) {
        const size_t start = static_cast<size_t>((second * 1000 - from) * rate / 1000);
        const size_t marker = start + rate / 50;
        const size_t tone = start + rate / 5;
        EXPECT_EQ(analyzer.dominant(samples.data() + marker, rate / 20, 1),
                  SignalGenerator::markerFrequency(second))
            << "second " << second;
        EXPECT_EQ(analyzer.dominant(samples.data() + tone, rate / 2, 1),
                  SignalGenerator::channelFrequency(0))
            << "second " << second;
    }

    // The last second's pictures, by their index.
    const std::string y4m = directory + "/end.y4m";
    const CommandResult framed =
        runCli({"frames", path, "-o", y4m, "--from", std::to_string((c.seconds - 1) * 1000)});
    ASSERT_EQ(framed.status, 0) << framed.err;
    const std::vector<Picture> pictures = readY4m(y4m);
    ASSERT_EQ(pictures.size(), 25u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(MakeRecording::PictureGenerator::readIndex(pictures[i].data.data(), 160, 120,
                                                             pictures[i].width),
                  ((c.seconds - 1) * 25 + static_cast<int64_t>(i)) % 250)
            << "picture " << i;
    }
}

// Twelve hours of the courtroom recording with a picture in Ogg, fourteen of
// Opus with VP8 in Matroska: both a little above 2 GiB.
INSTANTIATE_TEST_SUITE_P(
    Cli, LargeFile,
    testing::Values(LargeCase{"courtroom-12h.ogg",
                              {"--audio", "speex", "--channels", "13", "--video", "theora"},
                              43200},
                    LargeCase{"courtroom-14h.mkv",
                              {"--audio", "opus", "--channels", "13", "--video", "vp8"},
                              50400}));

} // namespace
