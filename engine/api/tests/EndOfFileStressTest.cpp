// Control operations from the application's thread race the end of short
// recordings, which the playback threads handle (rewind, then stopped and
// paused). Run under ThreadSanitizer and AddressSanitizer too: no race, no
// deadlock, no crash, and state and position always agree with the
// callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "veradin_player.h"

namespace {

struct Observed {
    std::mutex mutex;
    std::vector<int32_t> states;
    std::atomic<int> pictures{0};
};

// Whether the state callbacks may announce `to` right after `from`.
bool allowed(int32_t from, int32_t to) {
    switch (to) {
    case VDN_STATE_CLOSED:
        return from != VDN_STATE_CLOSED;
    case VDN_STATE_STOPPED:
        return from == VDN_STATE_PLAYING || from == VDN_STATE_PAUSED;
    case VDN_STATE_PLAYING:
        return from == VDN_STATE_PAUSED || from == VDN_STATE_STOPPED;
    case VDN_STATE_PAUSED:
        return from != VDN_STATE_PAUSED;
    default:
        return false;
    }
}

} // namespace

// The cycles are dealt out to STRESS_SHARDS instances, each with random
// moments of its own, so that CTest can run them side by side.
class EndOfFileStressTest : public testing::TestWithParam<int> {};

TEST_P(EndOfFileStressTest, ControlOperationsRaceTheEndOfShortRecordings) {
    ASSERT_EQ(vdn_initialize(nullptr), VDN_SUCCESS);
    Observed observed;
    vdn_video_callbacks video = {
        [](uint32_t, uint32_t, void*) -> int32_t { return 0; }, [](void*) {},
        [](const vdn_video_frame*, void* data) { ++static_cast<Observed*>(data)->pictures; },
        [](void*) {}, &observed};
    vdn_handle player = nullptr;
    ASSERT_EQ(vdn_create(&player, &video), VDN_SUCCESS);
    vdn_state_callbacks state = {[](int32_t s, void* data) {
                                     auto* o = static_cast<Observed*>(data);
                                     std::lock_guard<std::mutex> lock(o->mutex);
                                     o->states.push_back(s);
                                 },
                                 [](int32_t, void*) {}, &observed};
    ASSERT_EQ(vdn_set_state_changed_callbacks(player, &state), VDN_SUCCESS);

    const char* recordings[] = {"audio-0.3s.ogg", "audio-1s.mkv",  "video-0.3s.ogg",
                                "video-1s.mkv",   "both-0.5s.ogg", "both-1s.webm"};
    const int shard = GetParam();
    std::mt19937 random(static_cast<std::mt19937::result_type>(4 + shard));
    const int cycles = STRESS_CYCLES / STRESS_SHARDS;
    int ends = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const std::string file =
            std::string(VERADIN_STRESS_FIXTURE_DIR) + "/" + recordings[(cycle + shard) % 6];
        if (vdn_state(player) == VDN_STATE_CLOSED || random() % 16 == 0) {
            ASSERT_EQ(vdn_open(player, file.c_str()), VDN_SUCCESS) << file;
        }
        const int64_t duration = vdn_stream_duration(player);
        ASSERT_GT(duration, 0) << file;
        ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
        for (int step = 0; step < 8; ++step) {
            // Random moments: often right at the end of the file.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            int32_t result = VDN_SUCCESS;
            switch (random() % 8) {
            case 0:
                result = vdn_play(player);
                break;
            case 1:
                result = vdn_pause(player);
                break;
            case 2:
                result = vdn_seek(player, random() % static_cast<uint64_t>(duration + 200));
                break;
            case 3:
                result = vdn_stop(player);
                break;
            case 4:
                result = vdn_set_speed(player, static_cast<int32_t>(random() % 3));
                break;
            case 5:
                result = vdn_seek(player, static_cast<uint64_t>(duration - random() % 50));
                break;
            case 6:
                // Now and then: opening the sound device again is slow.
                result = random() % 4 == 0 ? vdn_close(player) : vdn_play(player);
                break;
            default:
                result = vdn_play(player);
                break;
            }
            const int32_t now = vdn_state(player);
            ASSERT_GE(now, VDN_STATE_CLOSED);
            ASSERT_LE(now, VDN_STATE_PAUSED);
            if (now == VDN_STATE_CLOSED) {
                EXPECT_TRUE(result == VDN_SUCCESS || result == VDN_ERROR_INVALID_STATE);
                break;
            }
            EXPECT_EQ(result, VDN_SUCCESS);
            const int64_t position = vdn_stream_position(player);
            if (vdn_state(player) != VDN_STATE_CLOSED) {
                EXPECT_GE(position, 0) << file;
                EXPECT_LE(position, duration) << file;
            }
        }
        std::lock_guard<std::mutex> lock(observed.mutex);
        for (size_t k = 1; k < observed.states.size(); ++k) {
            ASSERT_TRUE(allowed(observed.states[k - 1], observed.states[k]))
                << observed.states[k - 1] << " then " << observed.states[k] << " in cycle "
                << cycle;
            ends += observed.states[k] == VDN_STATE_STOPPED;
        }
        if (!observed.states.empty()) {
            observed.states.erase(observed.states.begin(), observed.states.end() - 1);
        }
    }
    // Once the control thread is done and the threads parked, the state
    // agrees with the last callback.
    vdn_pause(player);
    const int32_t last = vdn_state(player);
    {
        std::lock_guard<std::mutex> lock(observed.mutex);
        ASSERT_FALSE(observed.states.empty());
        EXPECT_EQ(observed.states.back(), last);
    }
    std::printf("%d cycles, %d stops or ends of file, %d pictures\n", cycles, ends,
                observed.pictures.load());
    EXPECT_EQ(vdn_destroy(player), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Shards, EndOfFileStressTest, testing::Range(0, STRESS_SHARDS));
