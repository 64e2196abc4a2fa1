// A recording with sound and picture through a sound device paced in real
// time, at every speed: each picture is presented close to the position of
// the sound, late pictures are dropped and early ones wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PictureGenerator.h"
#include "veradin_player.h"

namespace {

struct Presented {
    int64_t index;
    int64_t position;
};

struct Record {
    std::mutex mutex;
    std::vector<Presented> pictures;
    vdn_handle player = nullptr;
};

void onFrame(const vdn_video_frame* frame, void* data) {
    auto* record = static_cast<Record*>(data);
    const int64_t index =
        MakeRecording::PictureGenerator::readIndex(frame->data, 160, 120, frame->width);
    const int64_t position = vdn_stream_position(record->player);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->pictures.push_back({index, position});
}

} // namespace

TEST(VideoSyncTest, PicturesFollowTheSoundAtEverySpeed) {
    ASSERT_EQ(vdn_initialize(nullptr), VDN_SUCCESS);
    Record record;
    vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                 [](void*) {}, onFrame, [](void*) {}, &record};
    ASSERT_EQ(vdn_create(&record.player, &video), VDN_SUCCESS);
    const std::string file = std::string(VERADIN_FIXTURE_DIR) + "/seek-theora-vorbis-30s.ogg";
    ASSERT_EQ(vdn_open(record.player, file.c_str()), VDN_SUCCESS);
    const int32_t speeds[] = {VDN_SPEED_NORMAL, VDN_SPEED_HALFED, VDN_SPEED_DOUBLED};
    for (int32_t speed : speeds) {
        ASSERT_EQ(vdn_set_speed(record.player, speed), VDN_SUCCESS);
        ASSERT_EQ(vdn_play(record.player), VDN_SUCCESS);
        std::this_thread::sleep_for(std::chrono::seconds(4));
        ASSERT_EQ(vdn_pause(record.player), VDN_SUCCESS);
        std::vector<Presented> pictures;
        {
            std::lock_guard<std::mutex> lock(record.mutex);
            pictures.swap(record.pictures);
        }
        // The first picture after a speed change is shown at once; the
        // clock settles over the first second.
        const size_t settle = speed == VDN_SPEED_HALFED ? 13 : speed == VDN_SPEED_NORMAL ? 25 : 50;
        ASSERT_GT(pictures.size(), settle + 10);
        std::vector<int64_t> lags;
        int64_t skipped = 0;
        for (size_t k = settle; k < pictures.size(); ++k) {
            lags.push_back(pictures[k].position - pictures[k].index * 40);
            skipped += pictures[k].index - pictures[k - 1].index - 1;
        }
        std::sort(lags.begin(), lags.end());
        const int64_t median = lags[lags.size() / 2];
        const int64_t low = lags[lags.size() * 5 / 100];
        const int64_t high = lags[lags.size() * 95 / 100];
        std::printf("speed %d: %zu pictures, position minus picture time at presentation: "
                    "min %lld, 5%% %lld, median %lld, 95%% %lld, max %lld ms; %lld pictures "
                    "dropped\n",
                    speed, lags.size(), static_cast<long long>(lags.front()),
                    static_cast<long long>(low), static_cast<long long>(median),
                    static_cast<long long>(high), static_cast<long long>(lags.back()),
                    static_cast<long long>(skipped));
        // Nearly every picture is shown within one picture's time of the sound.
        // A single late wake-up of the video thread on a busy machine (seen up
        // to 60 ms of media time at double speed under the sanitizers) is not a
        // loss of sync; a steady offset or drift would move the percentiles.
        EXPECT_GE(low, -40) << "speed " << speed;
        EXPECT_LE(high, 40) << "speed " << speed;
        EXPECT_GE(lags.front(), -120) << "speed " << speed;
        EXPECT_LE(lags.back(), 120) << "speed " << speed;
    }
    EXPECT_EQ(vdn_destroy(record.player), VDN_SUCCESS);
    EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
}
