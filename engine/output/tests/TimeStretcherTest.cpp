/*
 * Tests TimeStretcher with 2048-sample frames and 4096-sample blocks at 48 kHz. One test checks
 * the hop, accumulator and divisor chosen for each factor and that silence stays silent; one that
 * the first output is the input times the window; one that sines keep pitch and level at half,
 * normal and double speed. stretchSine feeds a sine that runs on unbroken across blocks, so any
 * fault at a block boundary shows in the output.
 */
#include <gtest/gtest.h>

#include "ZeroCrossings.h"

#include <cmath>
#include <vector>

#include "memory/MallocAllocator.h"
#include "output/TimeStretcher.h"

using namespace Veradin;

namespace {

constexpr uint32_t kFrame = 2048;
constexpr uint32_t kBlock = 4096;
constexpr double kRate = 48000.0;

// Streams `blocks` blocks of a sine through a stretcher and returns all output.
std::vector<float> stretchSine(float factor, double frequency, float amplitude, int blocks) {
    MallocAllocator heap;
    TimeStretcher stretcher(&heap, kFrame, kBlock, factor);
    EXPECT_TRUE(stretcher.valid());
    std::vector<float> out;
    std::vector<float> block(kBlock);
    for (int b = 0; b < blocks; ++b) {
        for (uint32_t i = 0; i < kBlock; ++i) {
            // Time comes from the absolute sample index, so the sine's phase carries over from
            // block to block.
            const double t = (static_cast<double>(b) * kBlock + i) / kRate;
            block[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency * t));
        }
        uint32_t count = 0;
        const float* result = stretcher.process(block.data(), &count);
        // Copied at once, since the returned samples are valid only until the next process call.
        out.insert(out.end(), result, result + count);
    }
    return out;
}

double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    // Needs to > from.
    return std::sqrt(sum / (to - from));
}

} // namespace

// Analysis hop is 512 (N/4) for every factor. 0.75 shares 0.5's layout and 1.5 shares 2.0's.
// Output per block is B × hs / 512, e.g. 4096 × 1024 / 512 = 8192; the accumulator is N plus that,
// 2048 + 8192; the divisor is 2 × 512 / hs, e.g. 2 × 512 / 256 = 4.
TEST(TimeStretcherTest, LayoutsByFactor) {
    MallocAllocator heap;
    struct {
        float factor;
        uint32_t hop;
        uint32_t accumulator;
        float divisor;
        uint32_t outPerBlock;
    } layouts[] = {{0.5f, 1024, kFrame + 2 * kBlock, 1.0f, 8192},
                   {0.75f, 1024, kFrame + 2 * kBlock, 1.0f, 8192},
                   {1.0f, 512, kFrame + kBlock, 2.0f, 4096},
                   {1.5f, 256, kFrame + kBlock / 2, 4.0f, 2048},
                   {2.0f, 256, kFrame + kBlock / 2, 4.0f, 2048}};
    std::vector<float> silence(kBlock, 0.0f);
    for (const auto& layout : layouts) {
        TimeStretcher stretcher(&heap, kFrame, kBlock, layout.factor);
        ASSERT_TRUE(stretcher.valid());
        EXPECT_EQ(stretcher.analysisHop(), 512u);
        EXPECT_EQ(stretcher.synthesisHop(), layout.hop) << layout.factor;
        EXPECT_EQ(stretcher.accumulatorLength(), layout.accumulator) << layout.factor;
        EXPECT_EQ(stretcher.phaseDivisor(), layout.divisor) << layout.factor;
        // Three calls, so the calls after the first block are checked as well as the start.
        for (int call = 0; call < 3; ++call) {
            uint32_t count = 0;
            const float* out = stretcher.process(silence.data(), &count);
            EXPECT_EQ(count, layout.outPerBlock) << layout.factor;
            for (uint32_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[i], 0.0f) << "silence in gives silence out";
            }
        }
    }
}

TEST(TimeStretcherTest, FirstOutputBeginsWithTheWindowedInput) {
    MallocAllocator heap;
    TimeStretcher stretcher(&heap, kFrame, kBlock, 0.5f);
    std::vector<float> ramp(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i) {
        ramp[i] = static_cast<float>(i) / kBlock;
    }
    uint32_t count = 0;
    const float* out = stretcher.process(ramp.data(), &count);
    // Up to the first synthesis hop nothing else overlaps the first frame.
    for (uint32_t i = 0; i < stretcher.synthesisHop(); ++i) {
        // Window w(i) = 0.53836 − 0.46164 cos(2πi/(N − 1)); at i = 0 it is 0.07672. The output
        // must equal input × window with no other gain.
        const float w =
            static_cast<float>(0.53836 - 0.46164 * std::cos(2.0 * M_PI * i / (kFrame - 1)));
        ASSERT_NEAR(out[i], ramp[i] * w, 1e-6f) << i;
    }
}

// Pitch, length and level at half, normal and double speed. The level is
// checked in short windows so that a dip at block boundaries shows.
TEST(TimeStretcherTest, KeepsPitchAndLevelAtEverySpeed) {
    const int blocks = 24;
    for (float factor : {0.5f, 1.0f, 2.0f}) {
        for (double frequency : {220.0, 1000.0, 3150.0}) {
            const std::vector<float> out = stretchSine(factor, frequency, 0.5f, blocks);
            // 24 blocks of 4096 give 196608 samples at 0.5 and 49152 at 2.0.
            EXPECT_EQ(out.size(), static_cast<size_t>(blocks * kBlock / factor));
            // Skip the start-up frames of the first block.
            const size_t from = out.size() / 6;
            const double measured = Testing::zeroCrossingFrequency(out, from, out.size(), kRate);
            // Within 1% of the tone, e.g. ±10 Hz at 1000 Hz.
            EXPECT_NEAR(measured, frequency, frequency * 0.01)
                << "factor " << factor << " tone " << frequency;
            // RMS of a sine of amplitude 0.5, about 0.354.
            const double expectedRms = 0.5 / std::sqrt(2.0);
            // Back-to-back windows of 1024 samples, the last partial one dropped; each must be
            // within ±1.5 dB.
            for (size_t w = from; w + 1024 <= out.size(); w += 1024) {
                const double level = rms(out, w, w + 1024);
                ASSERT_NEAR(20 * std::log10(level / expectedRms), 0.0, 1.5)
                    << "factor " << factor << " tone " << frequency << " window at " << w;
            }
        }
    }
}
