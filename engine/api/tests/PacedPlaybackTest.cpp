// Playback through a sound device paced in real time: the audio clock
// advances at the media rate at every speed and stays continuous when the
// speed changes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "veradin_player.h"

namespace {

int64_t positionAfter(vdn_handle player, int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return vdn_stream_position(player);
}

} // namespace

TEST(PacedPlaybackTest, AudioClockFollowsTheMediaRateAtEverySpeed) {
    ASSERT_EQ(vdn_initialize(nullptr), VDN_SUCCESS);
    vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                 [](void*) {}, [](const vdn_video_frame*, void*) {}, [](void*) {},
                                 nullptr};
    vdn_handle player = nullptr;
    ASSERT_EQ(vdn_create(&player, &video), VDN_SUCCESS);
    const std::string file = std::string(VERADIN_FIXTURE_DIR) + "/speex-courtroom-13ch-10min.ogg";
    ASSERT_EQ(vdn_open(player, file.c_str()), VDN_SUCCESS);
    ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
    // Let the device's buffer fill before measuring.
    int64_t before = positionAfter(player, 1000);
    struct Step {
        int32_t speed;
        double rate;
    } steps[] = {{VDN_SPEED_NORMAL, 1.0}, {VDN_SPEED_HALFED, 0.5}, {VDN_SPEED_DOUBLED, 2.0}};
    for (const Step& step : steps) {
        const int64_t atChange = vdn_stream_position(player);
        ASSERT_EQ(vdn_set_speed(player, step.speed), VDN_SUCCESS);
        const int64_t afterChange = vdn_stream_position(player);
        // The change lets the device play out what it holds (up to two
        // periods), which moves the position on; it never jumps back.
        EXPECT_GE(afterChange, atChange - 300) << "speed " << step.speed;
        EXPECT_LE(afterChange, atChange + 800) << "speed " << step.speed;
        // The device reports its queue a period (4,096 frames, 256 ms here)
        // at a time, so the clock moves in such steps: measure over 4 s.
        before = positionAfter(player, 500);
        const int64_t after = positionAfter(player, 4000);
        std::printf("speed %d: media advanced %lld ms in 4 s\n", step.speed,
                    static_cast<long long>(after - before));
        // One device period either way, plus a fifth for a slow (sanitized)
        // build; the wall rate would still be far outside at x0.5 and x2.
        const double expected = 4000.0 * step.rate;
        EXPECT_NEAR(static_cast<double>(after - before), expected,
                    0.2 * expected + 256.0 * step.rate)
            << "speed " << step.speed;
    }
    EXPECT_EQ(vdn_destroy(player), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
}
