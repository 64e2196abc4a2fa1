// Channel levels: a table of exact cases, and the levels of every buffer of a
// real recording decoded by the engine against the same frames of ffmpeg's
// decode of each channel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "input/FileInputStream.h"
#include "memory/AudioBufferCache.h"
#include "memory/FrameCache.h"
#include "memory/MallocAllocator.h"
#include "platform/FileHandle.h"
#include "player/ChannelLevels.h"

using namespace Veradin;

namespace {

TEST(ChannelLevelsTest, RootMeanSquareOfTheMeasuredFrames) {
    MallocAllocator heap;
    AudioBuffer buffer(&heap);
    const uint32_t n = 4096;
    ASSERT_TRUE(buffer.allocate(4, n));
    for (uint32_t k = 0; k < n; ++k) {
        buffer.channel(0)[k] = 0.5f;
        buffer.channel(1)[k] = static_cast<float>(0.3 * std::sin(2 * M_PI * 441.0 * k / 44100.0));
        buffer.channel(2)[k] = 0.0f;
        buffer.channel(3)[k] = k < n / 2 ? 1.0f : -0.25f;
    }
    ChannelLevels levels;
    float out[8];
    EXPECT_EQ(levels.read(out, 8), 0u) << "nothing measured yet";

    struct {
        uint32_t from;
        float expected[4];
    } cases[] = {{0, {0.5f, 0.3f / std::sqrt(2.0f), 0.0f, std::sqrt((1.0f + 0.0625f) / 2)}},
                 {n / 2, {0.5f, 0.3f / std::sqrt(2.0f), 0.0f, 0.25f}}};
    for (const auto& c : cases) {
        levels.measure(buffer, c.from);
        ASSERT_EQ(levels.read(out, 8), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << "channel " << i << " from " << c.from;
        }
    }
    EXPECT_EQ(levels.read(out, 2), 2u) << "no more than asked for";

    buffer.channel(0)[n - 1] = 0.9f;
    levels.measure(buffer, n);
    levels.read(out, 8);
    EXPECT_NEAR(out[0], 0.5f, 1e-4f) << "an empty range leaves the levels";

    levels.clear();
    EXPECT_EQ(levels.read(out, 8), 0u);
}

// The audio thread measures while another thread reads and a third clears,
// as the engine and the program do: every level read is one that was
// measured or a cleared 0 (the race detector checks the publication).
TEST(ChannelLevelsTest, ReadWhileMeasuredFromAnotherThread) {
    MallocAllocator heap;
    AudioBuffer buffer(&heap);
    ASSERT_TRUE(buffer.allocate(13, 256));
    for (uint32_t i = 0; i < 13; ++i) {
        for (uint32_t k = 0; k < 256; ++k) {
            buffer.channel(i)[k] = 0.25f;
        }
    }
    ChannelLevels levels;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int round = 0; round < 20000; ++round) {
            levels.measure(buffer, 0);
        }
        done.store(true);
    });
    uint32_t reads = 0;
    float out[13];
    while (!done.load()) {
        const uint32_t count = levels.read(out, 13);
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(out[i] == 0.0f || std::abs(out[i] - 0.25f) < 1e-6f) << out[i];
        }
        if (++reads % 64 == 0) {
            levels.clear();
        }
    }
    audio.join();
}

// ffmpeg's decode of `path` with `codec`, one vector per channel.
std::vector<std::vector<float>> ffmpegChannels(const std::string& path, const char* codec,
                                               uint32_t channels) {
    const std::string bytes = Testing::commandOutput(std::string("ffmpeg -v error -c:a ") + codec +
                                                     " -i '" + path + "' -f f32le -");
    std::vector<float> interleaved(bytes.size() / sizeof(float));
    std::memcpy(interleaved.data(), bytes.data(), interleaved.size() * sizeof(float));
    std::vector<std::vector<float>> out(channels);
    for (size_t k = 0; k < interleaved.size(); ++k) {
        out[k % channels].push_back(interleaved[k]);
    }
    return out;
}

// Four speakers in turns of 2 s, so that each channel is loud in some
// buffers and silent in others: a level given to the wrong channel, or
// measured after the mix's gains, shows.
TEST(ChannelLevelsTest, EveryBufferOfARecordingMatchesFfmpegsDecode) {
    const std::string path = std::string(VERADIN_FIXTURE_DIR) + "/vorbis-4ch-turns.ogg";
    const uint32_t channels = 4;
    const auto reference = ffmpegChannels(path, "libvorbis", channels);
    ASSERT_GT(reference[0].size(), 48000u * 7);

    MallocAllocator heap;
    AudioBufferCache audioCache(&heap);
    FrameCache frameCache(&heap);
    AudioDecoderStream audio(&heap, &audioCache);
    VideoDecoderStream video(&heap, &frameCache);
    DataReader reader(&heap, &audio, &video);
    FileHandle file;
    FileInputStream input(&heap);
    ASSERT_TRUE(reader.start());
    ASSERT_TRUE(file.open(path.c_str(), FileHandle::Read));
    input.attach(&file);
    ASSERT_TRUE(reader.open(&input));

    ChannelLevels levels;
    size_t start = 0;
    uint32_t loudBuffers[4] = {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        int64_t timestamp = 0;
        AudioBuffer* buffer = audio.takeBuffer(timestamp);
        if (buffer == nullptr) {
            if (audio.isEndOfStream()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const uint32_t n = buffer->samples();
        levels.measure(*buffer, 0);
        audioCache.release(buffer);
        float measured[channels];
        ASSERT_EQ(levels.read(measured, channels), channels);
        for (uint32_t i = 0; i < channels && start + n <= reference[i].size(); ++i) {
            double sum = 0.0;
            for (size_t k = start; k < start + n; ++k) {
                sum += static_cast<double>(reference[i][k]) * reference[i][k];
            }
            const double expected = std::sqrt(sum / n);
            // ffmpeg's libvorbis wrapper hands out 16-bit samples.
            EXPECT_NEAR(measured[i], expected, 2e-4 + 1e-3 * expected)
                << "channel " << i << " frames " << start << "+" << n;
            loudBuffers[i] += expected > 0.2;
        }
        start += n;
    }
    EXPECT_GE(start, 48000u * 8 - 4096) << "the whole recording";
    for (uint32_t i = 0; i < channels; ++i) {
        EXPECT_GE(loudBuffers[i], 20u) << "channel " << i << " speaks for about 2 s";
    }
    reader.close();
    reader.stop();
    input.detach();
    file.close();
}

} // namespace
