// A machine without a sound device: the recording opens and plays silently
// on the wall clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "veradin_player.h"

namespace {

// A global atomic because the state callback is a captureless lambda. It is incremented on the
// callback's thread and read on the test's.
std::atomic<int> stopped{0};

} // namespace

TEST(NoDeviceTest, PlaysSilentlyOnTheWallClock) {
    const std::string logPath = testing::TempDir() + "no-device.log";
    ASSERT_EQ(vdn_initialize(logPath.c_str()), VDN_SUCCESS);
    vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                 [](void*) {}, [](const vdn_video_frame*, void*) {}, [](void*) {},
                                 nullptr};
    vdn_handle player = nullptr;
    ASSERT_EQ(vdn_create(&player, &video), VDN_SUCCESS);
    // Counts only STOPPED announcements. The callback uses the global directly rather than its
    // user-data pointer.
    vdn_state_callbacks states = {[](int32_t s, void*) { stopped += s == VDN_STATE_STOPPED; },
                                  [](int32_t, void*) {}, &stopped};
    ASSERT_EQ(vdn_set_state_changed_callbacks(player, &states), VDN_SUCCESS);

    const std::string file = std::string(VERADIN_FIXTURE_DIR) + "/speex-courtroom-13ch.ogg";
    ASSERT_EQ(vdn_open(player, file.c_str()), VDN_SUCCESS);
    // The whole log is read after open: opening logs a failure to open audio output, yet open
    // still succeeds.
    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("[ERROR  ] :: engine/player/PlayerSession.cpp"), std::string::npos);
    EXPECT_NE(log.find("| Failed to open audio output!"), std::string::npos);
    // Without a device the recording is still left paused after opening.
    EXPECT_EQ(vdn_state(player), VDN_STATE_PAUSED);

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
    // After 700 ms the position must lie between 400 and 1500 ms. The wide range leaves room for
    // scheduling delays, and a zero position would mean nothing drives the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int64_t position = vdn_stream_position(player);
    EXPECT_GE(position, 400) << "the wall clock moves the position";
    EXPECT_LE(position, 1500);
    // Polls every 20 ms until a stop is announced, or 30 s have passed, so a missing stop fails
    // the test rather than hanging it.
    while (stopped.load() == 0 &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto playedFor = std::chrono::steady_clock::now() - started;
    // Exactly one stop: reaching the end is announced once.
    EXPECT_EQ(stopped.load(), 1);
    // About the recording's two seconds, not the time it takes to decode it.
    EXPECT_GE(playedFor, std::chrono::milliseconds(1500));
    // At most 10 s against the recording's two seconds: playback must follow the wall clock rather
    // than stall or repeat.
    EXPECT_LE(playedFor, std::chrono::seconds(10));
    EXPECT_EQ(vdn_destroy(player), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
}
