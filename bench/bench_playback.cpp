// Cost of the audio thread's work on one 4,096-frame block of a 13-channel
// courtroom recording: the mix into mono, the channel levels measured before
// it, and the mix followed by the time stretcher at half and double speed.
// run-playback.sh turns the CPU time per block into a fraction of the
// block's real-time budget.
#include <benchmark/benchmark.h>

#include <cmath>

#include "memory/AudioBuffer.h"
#include "memory/MallocAllocator.h"
#include "output/TimeStretcher.h"
#include "player/AudioMixer.h"
#include "player/ChannelLevels.h"

using namespace Veradin;

namespace {

constexpr uint32_t kChannels = 13;
constexpr uint32_t kFrames = 4096;

void fill(AudioBuffer& buffer, int round) {
    for (uint32_t c = 0; c < kChannels; ++c) {
        float* samples = buffer.channel(c);
        for (uint32_t k = 0; k < kFrames; ++k) {
            samples[k] =
                0.3f * std::sin(0.05f * static_cast<float>((c + 1) * (k + round * kFrames)));
        }
    }
}

// With `levels` the channel levels are measured before each mix, as the
// audio thread does.
void mixAndStretch(benchmark::State& state, float factor, bool levels = false) {
    MallocAllocator heap;
    AudioMixer mixer(&heap);
    mixer.setChannels(kChannels);
    mixer.setVolume(2, 0.5f);
    mixer.setMuted(5, true);
    AudioBuffer buffer(&heap);
    buffer.allocate(kChannels, kFrames);
    float out[kFrames];
    TimeStretcher stretcher(&heap, 2048, kFrames, factor);
    ChannelLevels measured;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(buffer, round++);
        state.ResumeTiming();
        if (levels) {
            measured.measure(buffer, 0);
        }
        mixer.mix(buffer, out);
        if (factor != 1.0f) {
            uint32_t count = 0;
            benchmark::DoNotOptimize(stretcher.process(out, &count));
        }
        benchmark::ClobberMemory();
    }
}

void BM_Mix13Channels(benchmark::State& state) {
    mixAndStretch(state, 1.0f);
}
void BM_MixAndStretchHalfSpeed(benchmark::State& state) {
    mixAndStretch(state, 0.5f);
}
void BM_MixAndStretchDoubleSpeed(benchmark::State& state) {
    mixAndStretch(state, 2.0f);
}

// The levels of the speaking indicators, measured on every block before the
// mix: their cost on the audio thread, on their own and with the mix.
void BM_Levels13Channels(benchmark::State& state) {
    MallocAllocator heap;
    AudioBuffer buffer(&heap);
    buffer.allocate(kChannels, kFrames);
    ChannelLevels levels;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fill(buffer, round++);
        state.ResumeTiming();
        levels.measure(buffer, 0);
        benchmark::ClobberMemory();
    }
}
void BM_LevelsAndMix13Channels(benchmark::State& state) {
    mixAndStretch(state, 1.0f, true);
}

BENCHMARK(BM_Mix13Channels);
BENCHMARK(BM_Levels13Channels);
BENCHMARK(BM_LevelsAndMix13Channels);
BENCHMARK(BM_MixAndStretchHalfSpeed);
BENCHMARK(BM_MixAndStretchDoubleSpeed);

} // namespace

BENCHMARK_MAIN();
