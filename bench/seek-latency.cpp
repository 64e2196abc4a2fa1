// How long a jump takes through the exported functions: for the start, the
// middle, a point in the last minute and random points of a recording, the
// time vdn_seek takes to return and the time until the position moves on
// from the asked time (playing has resumed there). Prints the median, the
// 95th percentile and the worst of both, and of how far past the asked time
// the position was first seen (on an unpaced device the sound runs ahead
// of the wall clock, so this says little about the time taken).
//
//   seek-latency RECORDING [RANDOM_TARGETS] [SEED]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "veradin_player.h"

namespace {

using Clock = std::chrono::steady_clock;

// A resumed playback that does not move within this long counts as hung.
constexpr auto kResumeLimit = std::chrono::seconds(5);
// How long playing goes on between two jumps.
constexpr auto kPlayBetween = std::chrono::milliseconds(100);

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    const double p95 = values[std::min(n - 1, (n * 95 + 99) / 100 - 1)];
    std::printf("  %-34s median %7.2f ms  95th %7.2f ms  worst %7.2f ms\n", what, median, p95,
                values.back());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RECORDING [RANDOM_TARGETS] [SEED]\n", argv[0]);
        return 2;
    }
    const int randomTargets = argc > 2 ? std::atoi(argv[2]) : 50;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
    if (vdn_initialize(nullptr) != VDN_SUCCESS) {
        return 1;
    }
    vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                 [](void*) {}, [](const vdn_video_frame*, void*) {}, [](void*) {},
                                 nullptr};
    vdn_handle player = nullptr;
    if (vdn_create(&player, &video) != VDN_SUCCESS || vdn_open(player, argv[1]) != VDN_SUCCESS) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const int64_t duration = vdn_stream_duration(player);
    std::vector<int64_t> targets = {0, duration / 2, duration - 45000};
    std::mt19937_64 random(seed);
    for (int i = 0; i < randomTargets; ++i) {
        targets.push_back(static_cast<int64_t>(random() % static_cast<uint64_t>(duration - 1000)));
    }
    std::vector<double> returned;
    std::vector<double> resumed;
    std::vector<double> past;
    int failures = 0;
    for (const int64_t target : targets) {
        const Clock::time_point start = Clock::now();
        if (vdn_seek(player, static_cast<uint64_t>(target)) != VDN_SUCCESS) {
            ++failures;
            continue;
        }
        const Clock::time_point back = Clock::now();
        int64_t position = vdn_stream_position(player);
        while (position <= target && Clock::now() - start < kResumeLimit) {
            std::this_thread::yield();
            position = vdn_stream_position(player);
        }
        const Clock::time_point moved = Clock::now();
        if (position <= target) {
            std::fprintf(stderr, "no playing after a jump to %lld ms\n",
                         static_cast<long long>(target));
            ++failures;
            continue;
        }
        returned.push_back(milliseconds(back - start));
        resumed.push_back(milliseconds(moved - start));
        past.push_back(static_cast<double>(position - target));
        std::this_thread::sleep_for(kPlayBetween);
    }
    std::printf("%zu jumps in %.1f min of recording (start, middle, last minute, %d random):\n",
                targets.size(), duration / 60000.0, randomTargets);
    if (returned.empty()) {
        return 1;
    }
    report("vdn_seek returns", returned);
    report("position moves on from the target", resumed);
    report("position first seen past the target", past);
    std::printf("  %d failed\n", failures);
    vdn_destroy(player);
    vdn_shutdown();
    return failures == 0 ? 0 : 1;
}
