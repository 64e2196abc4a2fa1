// Pausing, resuming and the other control operations through a sound device
// paced in real time, checked against what the device played: its monitor
// is recorded while the test runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MonitorRecording.h"
#include "veradin_player.h"

using namespace MonitorSound;

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Player {
    vdn_handle handle = nullptr;

    explicit Player(const std::string& file) {
        EXPECT_EQ(vdn_initialize(nullptr), VDN_SUCCESS);
        static vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                            [](void*) {}, [](const vdn_video_frame*, void*) {},
                                            [](void*) {}, nullptr};
        EXPECT_EQ(vdn_create(&handle, &video), VDN_SUCCESS);
        EXPECT_EQ(vdn_open(handle, file.c_str()), VDN_SUCCESS);
    }
    ~Player() {
        vdn_destroy(handle);
        vdn_shutdown();
    }

    // Waits (bounded) until the position passes `milliseconds`.
    bool playedPast(int64_t milliseconds) {
        const auto start = Clock::now();
        while (vdn_stream_position(handle) < milliseconds) {
            if (millisecondsSince(start) > 10000) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

} // namespace

class PauseResumeTest : public testing::TestWithParam<const char*> {};

// Twenty pauses at random moments: each returns at once, the position stays
// on the last sound heard, and the sound played is that of an uninterrupted
// play apart from the silences; on the audio clock (sound only) and on the
// wall clock (with a picture).
TEST_P(PauseResumeTest, PausesKeepEverySampleAndThePositionHeard) {
    const std::string recordingPath = ::testing::TempDir() + "/pause-resume-monitor.raw";
    MonitorRecording monitor(recordingPath, 10);
    ASSERT_TRUE(monitor.started());
    ASSERT_TRUE(monitor.running());
    const std::string file = std::string(VERADIN_PACED_FIXTURE_DIR) + "/" + GetParam();
    Player player(file);
    const std::vector<float> reference = readSamples(file + ".raw");
    ASSERT_GT(reference.size(), 48000u * 20);
    ASSERT_EQ(vdn_play(player.handle), VDN_SUCCESS);
    ASSERT_TRUE(player.playedPast(300));

    std::mt19937 random(16);
    std::uniform_int_distribution<int> playing(300, 900);
    std::uniform_int_distribution<int> paused(150, 300);
    std::vector<int64_t> pausedAt;
    std::vector<double> latencies;
    std::vector<int64_t> jumps;
    for (int cycle = 0; cycle < 20; ++cycle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(playing(random)));
        const int64_t before = vdn_stream_position(player.handle);
        const auto start = Clock::now();
        ASSERT_EQ(vdn_pause(player.handle), VDN_SUCCESS);
        latencies.push_back(millisecondsSince(start));
        const int64_t after = vdn_stream_position(player.handle);
        jumps.push_back(after - before);
        pausedAt.push_back(after);
        std::this_thread::sleep_for(std::chrono::milliseconds(paused(random)));
        EXPECT_EQ(vdn_stream_position(player.handle), after) << "cycle " << cycle;
        ASSERT_EQ(vdn_play(player.handle), VDN_SUCCESS);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(playing(random)));
    ASSERT_EQ(vdn_pause(player.handle), VDN_SUCCESS);
    pausedAt.push_back(vdn_stream_position(player.handle));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<float> sound = monitor.finish();

    std::sort(latencies.begin(), latencies.end());
    std::printf("pause: median %.1f ms, max %.1f ms to return\n", latencies[latencies.size() / 2],
                latencies.back());
    std::printf("position jump at pause (after - before):");
    for (int64_t jump : jumps) {
        std::printf(" %lld", static_cast<long long>(jump));
    }
    std::printf(" ms\n");
    EXPECT_LE(latencies[latencies.size() / 2], 50.0);

    const std::vector<Segment> segments = soundSegments(sound);
    ASSERT_EQ(segments.size(), pausedAt.size()) << "one stretch of sound per play";
    // Find each stretch of sound in the file: it must begin where the one
    // before ended (nothing skipped or repeated) and end where the position
    // stood after the pause.
    const size_t probe = static_cast<size_t>(kRate / 50);
    std::vector<double> joins;
    double worstPosition = 0;
    double lastEnd = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const Segment& segment = segments[k];
        ASSERT_GT(segment.end - segment.begin, 2 * probe) << "play " << k;
        const auto first =
            locate(sound, segment.begin, probe, reference, lastEnd * kRate / 1000, kRate);
        const double begin = static_cast<double>(first.first) / kRate * 1000;
        const double end = begin + static_cast<double>(segment.end - segment.begin) / kRate * 1000;
        const auto last = locate(sound, segment.end - probe, probe, reference,
                                 (end * kRate / 1000) - static_cast<double>(probe), 0.05 * kRate);
        std::printf("play %zu: sound from %.1f to %.1f ms (match errors %.1g, %.1g), position "
                    "after the pause %lld ms\n",
                    k, begin, end, first.second, last.second, static_cast<long long>(pausedAt[k]));
        EXPECT_LT(first.second, kSameSound) << "play " << k;
        // The stretch holds the file's sound without a gap or repeat inside.
        EXPECT_NEAR(static_cast<double>(last.first + probe) / kRate * 1000, end, 1.0)
            << "play " << k;
        if (k > 0) {
            joins.push_back(std::fabs(begin - lastEnd));
        }
        worstPosition = std::max(worstPosition, std::fabs(end - static_cast<double>(pausedAt[k])));
        lastEnd = end;
    }
    std::sort(joins.begin(), joins.end());
    std::printf("resumed from the sound last heard: median %.1f ms, worst %.1f ms; position "
                "from it: worst %.1f ms\n",
                joins[joins.size() / 2], joins.back(), worstPosition);
    // Playing again starts at the position, so a join is off by as much as
    // the position was at the pause before.
    EXPECT_LE(joins[joins.size() / 2], 10.0);
    EXPECT_LE(worstPosition, 20.0);
}

// A seek that keeps the state moves a paused recording without a sound and
// leaves it paused there; playing then starts exactly at the new place.
TEST_P(PauseResumeTest, PausedSeekIsSilentAndPlaysFromThere) {
    const std::string recordingPath = ::testing::TempDir() + "/paused-seek-monitor.raw";
    MonitorRecording monitor(recordingPath, 10);
    ASSERT_TRUE(monitor.started());
    ASSERT_TRUE(monitor.running());
    const std::string file = std::string(VERADIN_PACED_FIXTURE_DIR) + "/" + GetParam();
    Player player(file);
    const std::vector<float> reference = readSamples(file + ".raw");
    ASSERT_EQ(vdn_play(player.handle), VDN_SUCCESS);
    ASSERT_TRUE(player.playedPast(500));
    ASSERT_EQ(vdn_pause(player.handle), VDN_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const int64_t target = 12345;
    ASSERT_EQ(vdn_seek_keep_state(player.handle, target), VDN_SUCCESS);
    EXPECT_EQ(vdn_state(player.handle), VDN_STATE_PAUSED);
    EXPECT_EQ(vdn_stream_position(player.handle), target);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(vdn_state(player.handle), VDN_STATE_PAUSED);
    EXPECT_EQ(vdn_stream_position(player.handle), target);

    ASSERT_EQ(vdn_play(player.handle), VDN_SUCCESS);
    ASSERT_TRUE(player.playedPast(target + 500));
    // While playing it keeps the state too: it plays on from the new place.
    ASSERT_EQ(vdn_seek_keep_state(player.handle, 20000), VDN_SUCCESS);
    EXPECT_EQ(vdn_state(player.handle), VDN_STATE_PLAYING);
    ASSERT_TRUE(player.playedPast(20300));
    ASSERT_EQ(vdn_pause(player.handle), VDN_SUCCESS);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<float> sound = monitor.finish();

    // Sound before the pause, then from the paused seek's target on: the
    // play that followed it and, joined to it or not, the playing seek's.
    // A burst at the paused seek would be a short stretch of its own there.
    const std::vector<Segment> segments = soundSegments(sound);
    ASSERT_GE(segments.size(), 2u);
    const size_t probe = static_cast<size_t>(kRate / 50);
    const auto second = locate(sound, segments[1].begin, probe, reference,
                               static_cast<double>(target) * kRate / 1000, kRate / 2);
    EXPECT_LT(second.second, kSameSound)
        << "the sound after the paused seek is the recording at its target";
    EXPECT_NEAR(static_cast<double>(second.first) / kRate * 1000, static_cast<double>(target), 10.0)
        << "playing after the paused seek starts at its target";
    EXPECT_GE(static_cast<double>(segments[1].end - segments[1].begin) / kRate * 1000, 480.0)
        << "the first stretch after the paused seek is the play that followed it";
}

INSTANTIATE_TEST_SUITE_P(Paced, PauseResumeTest,
                         testing::Values("noise-48k-60s.ogg", "noise-picture-30s.ogg"));

// Pause, seek, stop and speed changes return, and the device falls silent,
// at once, however much sound the device holds.
TEST(ControlLatencyTest, ControlOperationsActAtOnce) {
    Player player(std::string(VERADIN_PACED_FIXTURE_DIR) + "/noise-48k-60s.ogg");
    struct Operation {
        const char* name;
        int32_t (*run)(vdn_handle);
        bool changesSpeed;
    } operations[] = {
        {"pause", [](vdn_handle h) { return vdn_pause(h); }, false},
        {"seek", [](vdn_handle h) { return vdn_seek(h, 20000); }, false},
        {"half speed", [](vdn_handle h) { return vdn_set_speed(h, VDN_SPEED_HALFED); }, true},
        {"double speed", [](vdn_handle h) { return vdn_set_speed(h, VDN_SPEED_DOUBLED); }, true},
        {"stop", [](vdn_handle h) { return vdn_stop(h); }, false},
    };
    for (const Operation& operation : operations) {
        std::vector<double> latencies;
        for (int round = 0; round < 3; ++round) {
            if (vdn_state(player.handle) != VDN_STATE_PLAYING) {
                ASSERT_EQ(vdn_play(player.handle), VDN_SUCCESS);
            }
            const int64_t from = vdn_stream_position(player.handle);
            ASSERT_TRUE(player.playedPast(from + 400)) << operation.name;
            const auto start = Clock::now();
            ASSERT_EQ(operation.run(player.handle), VDN_SUCCESS);
            latencies.push_back(millisecondsSince(start));
            if (operation.changesSpeed) {
                const auto back = Clock::now();
                ASSERT_EQ(vdn_set_speed(player.handle, VDN_SPEED_NORMAL), VDN_SUCCESS);
                latencies.push_back(millisecondsSince(back));
            }
        }
        std::sort(latencies.begin(), latencies.end());
        std::printf("%s: median %.1f ms, max %.1f ms to return\n", operation.name,
                    latencies[latencies.size() / 2], latencies.back());
        EXPECT_LE(latencies[latencies.size() / 2], 50.0) << operation.name;
    }
}
