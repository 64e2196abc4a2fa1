/*
 * Tests PaAudioOutput in two setups picked by test name: PaCapture needs an environment whose
 * default device writes every played sample into the file named by VERADIN_CAPTURE_FILE, and
 * PaNoDevice needs one with no device at all. The first checks that written samples come out in
 * order and that open, start, stop and close can repeat; the second that a failed open leaves
 * every later call harmless.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "LogCapture.h"
#include "output/PaAudioOutput.h"

using namespace Veradin;

namespace {

// Reads raw floats in host byte order; a trailing partial float is dropped.
std::vector<float> readCapture(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

} // namespace

TEST(PaCapture, EverySampleWrittenReachesTheDevice) {
    const char* capture = std::getenv("VERADIN_CAPTURE_FILE");
    ASSERT_NE(capture, nullptr);
    // Removed first so a capture left by an earlier run cannot pass the size check.
    std::remove(capture);
    Testing::LogCapture log;
    PaAudioOutput output;
    ASSERT_TRUE(output.open(48000, 4096));
    EXPECT_FALSE(output.open(48000, 4096));
    EXPECT_TRUE(log.contains("[PA audio output] | Audio output is already opened"));

    uint32_t spaceAtOpen = 0;
    ASSERT_TRUE(output.writeSpace(&spaceAtOpen));
    EXPECT_GE(spaceAtOpen, 4096u) << "the whole device buffer is free before start";
    ASSERT_TRUE(output.start());
    std::vector<float> block(4096);
    for (int b = 0; b < 6; ++b) {
        for (size_t i = 0; i < block.size(); ++i) {
            // Each sample is its index over all blocks / 32768 − 0.375, distinct per sample, so a
            // dropped, repeated or reordered block shows in the check below.
            block[i] = static_cast<float>(b * 4096 + i) / 32768.0f - 0.375f;
        }
        EXPECT_TRUE(output.write(block.data(), 4096));
    }
    output.stop();
    // A stopped stream starts again.
    ASSERT_TRUE(output.start());
    // Only the count of these 1000 samples is checked, not their values.
    EXPECT_TRUE(output.write(block.data(), 1000));
    output.close();
    // A second close must be harmless.
    output.close();

    const std::vector<float> samples = readCapture(capture);
    ASSERT_EQ(samples.size(), 6u * 4096 + 1000);
    for (size_t i = 0; i < 6 * 4096; ++i) {
        ASSERT_EQ(samples[i], static_cast<float>(i) / 32768.0f - 0.375f) << "sample " << i;
    }
}

TEST(PaNoDevice, OpenFailsWithTheLibrarysCodeAndClosedOutputIsHarmless) {
    Testing::LogCapture log;
    PaAudioOutput output;
    EXPECT_FALSE(output.open(48000, 4096));
    // The message ends with the library's negative error code, of which only the sign is checked.
    EXPECT_TRUE(log.contains("[PA audio output] | Failed to open default stream!! Error (-"));
    // start on a closed output still returns true; write and writeSpace refuse, and writeSpace
    // zeroes its count.
    EXPECT_TRUE(output.start());
    const float sample = 0.0f;
    EXPECT_FALSE(output.write(&sample, 1));
    uint32_t space = 77;
    EXPECT_FALSE(output.writeSpace(&space));
    EXPECT_EQ(space, 0u);
    output.stop();
    output.close();
}
