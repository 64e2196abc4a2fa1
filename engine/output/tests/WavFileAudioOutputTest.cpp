// The WAV file output against ffmpeg as an independent reader.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "LogCapture.h"
#include "output/WavFileAudioOutput.h"

using namespace Veradin;

namespace {

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command and collects its standard output; empty if the pipe cannot be opened.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char chunk[256];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        out.append(chunk, n);
    }
    pclose(pipe);
    return out;
}

// The samples ffmpeg decodes from the file.
std::vector<float> ffmpegSamples(const std::string& path) {
    // ffmpeg decodes to raw little-endian floats beside the file; the raw file is read and then
    // removed.
    const std::string raw = path + ".f32";
    const std::string command =
        "ffmpeg -v error -y -i '" + path + "' -f f32le -c:a pcm_f32le '" + raw + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = readFile(raw);
    std::remove(raw.c_str());
    std::vector<float> samples(bytes.size() / sizeof(float));
    // A file with no samples leaves the vector empty.
    if (!samples.empty()) {
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    }
    return samples;
}

std::vector<float> ramp(uint32_t frames, float offset) {
    std::vector<float> block(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // Steps of 1/65536 from these offsets are exact in float, so decoded samples can be
        // compared with EXPECT_EQ.
        block[i] = offset + static_cast<float>(i) / 65536.0f;
    }
    return block;
}

class WavFileAudioOutputTest : public testing::Test {
protected:
    // The process id keeps parallel test runs apart; TearDown removes the file.
    std::string path = testing::TempDir() + "wav-output-" + std::to_string(getpid()) + ".wav";
    void TearDown() override { std::remove(path.c_str()); }
};

} // namespace

TEST_F(WavFileAudioOutputTest, WritesAFloatWaveThatFfmpegReadsBack) {
    WavFileAudioOutput output(path.c_str());
    uint32_t space = 1;
    // Before open, writeSpace returns false and zeroes the count.
    EXPECT_FALSE(output.writeSpace(&space));
    EXPECT_EQ(space, 0u);
    ASSERT_TRUE(output.open(22050, 4096));
    EXPECT_FALSE(output.open(22050, 4096));
    ASSERT_TRUE(output.start());
    const std::vector<float> first = ramp(4096, -0.5f);
    const std::vector<float> second = ramp(1000, 0.25f);
    ASSERT_TRUE(output.write(first.data(), 4096));
    ASSERT_TRUE(output.writeSpace(&space));
    EXPECT_EQ(space, 4096u) << "nothing is ever queued";
    ASSERT_TRUE(output.write(second.data(), 1000));
    output.stop();
    // 4096 + 1000 frames.
    EXPECT_EQ(output.framesWritten(), 5096u);
    output.close();
    // The second close finds no open file and returns at once.
    output.close();
    EXPECT_FALSE(output.failed());
    EXPECT_FALSE(output.write(first.data(), 4096)) << "closed";

    const std::string header = readFile(path).substr(0, WavFileAudioOutput::kHeaderSize);
    ASSERT_EQ(header.size(), WavFileAudioOutput::kHeaderSize);
    // The RIFF header takes 12 bytes and the fmt chunk 26, so "fact" sits at 38 and its frame
    // count, after the tag and size, at 46.
    EXPECT_EQ(header.substr(38, 4), "fact");
    uint32_t factFrames = 0;
    std::memcpy(&factFrames, header.data() + 46, 4);
    EXPECT_EQ(factFrames, 5096u);

    // ffprobe confirms the codec, the rate and a single channel.
    EXPECT_EQ(commandOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels"
                            " -of default=nw=1 '" +
                            path + "'"),
              "codec_name=pcm_f32le\nsample_rate=22050\nchannels=1\n");
    std::vector<float> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ffmpegSamples(path), expected);
}

TEST_F(WavFileAudioOutputTest, ReopeningStartsAFreshFile) {
    WavFileAudioOutput output(path.c_str());
    const std::vector<float> block = ramp(512, 0.0f);
    ASSERT_TRUE(output.open(8000, 512));
    ASSERT_TRUE(output.write(block.data(), 512));
    output.close();
    ASSERT_TRUE(output.open(8000, 512));
    EXPECT_EQ(output.framesWritten(), 0u);
    output.close();
    // The second open truncated the file: only the header is left of the 512 frames written
    // before.
    EXPECT_EQ(readFile(path).size(), WavFileAudioOutput::kHeaderSize);
    EXPECT_TRUE(ffmpegSamples(path).empty());
}

TEST_F(WavFileAudioOutputTest, AFileThatCannotBeCreatedIsReported) {
    Testing::LogCapture log;
    // The directory does not exist, so creation fails; open_ is never set, so writeSpace returns
    // false.
    WavFileAudioOutput output("/nonexistent-directory/out.wav");
    EXPECT_FALSE(output.open(16000, 4096));
    EXPECT_TRUE(log.contains("[WAV file output] | Failed to create file "
                             "'/nonexistent-directory/out.wav'!"));
    uint32_t space = 0;
    EXPECT_FALSE(output.writeSpace(&space));
}

// A full disk, made by a limit on the file size: the write that does not fit
// fails, every later one is refused, and the header still tells what the
// file holds in full.
TEST_F(WavFileAudioOutputTest, AWriteThatDoesNotFitFailsForGood) {
    Testing::LogCapture log;
    WavFileAudioOutput output(path.c_str());
    ASSERT_TRUE(output.open(16000, 4096));
    const std::vector<float> block = ramp(4096, 0.0f);
    ASSERT_TRUE(output.write(block.data(), 4096));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Room for the header, one block and 1000 more bytes, so the next 16384-byte block goes in
    // only partly. SIGXFSZ is ignored so the process is not killed and the write comes back short.
    limited.rlim_cur = WavFileAudioOutput::kHeaderSize + 4096 * sizeof(float) + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = output.write(block.data(), 4096);
    const bool later = output.write(block.data(), 16);
    // Restored right after the two writes, before any check could end the test early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(later);
    EXPECT_TRUE(output.failed());
    EXPECT_TRUE(log.contains("Failed to write to file"));
    // Still the first block only; the partly written block is not counted.
    EXPECT_EQ(output.framesWritten(), 4096u);
    output.close();
    const std::vector<float> samples = ffmpegSamples(path);
    // The header's data size covers the first block alone, so ffmpeg decodes exactly that, not the
    // partial bytes after it.
    EXPECT_EQ(samples, block);
}
