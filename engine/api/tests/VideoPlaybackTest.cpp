// Recordings with a camera picture through the exported functions: the
// application's video callbacks receive the picture size, every picture in
// the documented I420 layout (checked against ffmpeg's decode), the clear
// and close events; seeking shows the picture at or after the target.
// There is no sound device: files with sound play silently on the wall
// clock, at their own pace.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PictureGenerator.h"
#include "veradin_player.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}
std::string videoFixture(const std::string& name) {
    return std::string(VERADIN_VIDEO_FIXTURE_DIR) + "/" + name;
}
std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

struct Shown {
    uint32_t width;
    uint32_t height;
    // The picture index drawn by the generator (-1 when unreadable).
    int64_t index;
    int64_t position;
    Clock::time_point at;
};

// Everything the callbacks report, for the test thread to wait on.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;
    std::vector<Shown> pictures;
    // The first picture's bytes, as the callback received them.
    std::vector<uint8_t> first;
    vdn_handle player = nullptr;
    bool generated = true;

    void add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(event);
        changed.notify_all();
    }
    template <class Predicate> bool waitUntil(Predicate predicate, int seconds = 60) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(seconds), predicate);
    }
    bool waitFor(const std::string& event) {
        return waitUntil([&] {
            for (const std::string& e : log) {
                if (e == event) {
                    return true;
                }
            }
            return false;
        });
    }
    std::vector<std::string> takeLog() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> copy;
        copy.swap(log);
        return copy;
    }
    std::vector<Shown> takePictures() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Shown> copy;
        copy.swap(pictures);
        return copy;
    }
    size_t pictureCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures.size();
    }
};

Events* events(void* data) {
    return static_cast<Events*>(data);
}

void onFrame(const vdn_video_frame* frame, void* data) {
    Events* e = events(data);
    // Generator pictures are 160x120 in a frame that may be taller (Theora's
    // coded frame): the index sits in the upper half of the picture.
    const int64_t index =
        e->generated
            ? MakeRecording::PictureGenerator::readIndex(frame->data, 160, 120, frame->width)
            : -1;
    const int64_t position = vdn_stream_position(e->player);
    std::lock_guard<std::mutex> lock(e->mutex);
    if (e->first.empty()) {
        const size_t size = static_cast<size_t>(frame->width) * frame->height +
                            2 * static_cast<size_t>(frame->width / 2) * (frame->height / 2);
        e->first.assign(frame->data, frame->data + size);
    }
    e->pictures.push_back({frame->width, frame->height, index, position, Clock::now()});
    e->changed.notify_all();
}

class VideoPlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        logPath = testing::TempDir() + "video-playback-" + std::to_string(::getpid()) + ".log";
        ASSERT_EQ(vdn_initialize(logPath.c_str()), VDN_SUCCESS);
        vdn_video_callbacks video = {[](uint32_t w, uint32_t h, void* d) -> int32_t {
                                         events(d)->add("open " + std::to_string(w) + "x" +
                                                        std::to_string(h));
                                         return 0;
                                     },
                                     [](void* d) { events(d)->add("close"); }, onFrame,
                                     [](void* d) { events(d)->add("clear"); }, &recorded};
        ASSERT_EQ(vdn_create(&player, &video), VDN_SUCCESS);
        recorded.player = player;
        vdn_state_callbacks states = {
            [](int32_t s, void* d) { events(d)->add("state " + std::to_string(s)); },
            [](int32_t s, void* d) { events(d)->add("speed " + std::to_string(s)); }, &recorded};
        ASSERT_EQ(vdn_set_state_changed_callbacks(player, &states), VDN_SUCCESS);
    }
    void TearDown() override {
        EXPECT_EQ(vdn_destroy(player), VDN_SUCCESS);
        EXPECT_EQ(vdn_shutdown(), VDN_SUCCESS);
        std::remove(logPath.c_str());
    }
    // The point the last seek landed on, from the session's log line.
    int64_t soughtTo() {
        std::ifstream in(logPath);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const std::string key = "Sought to ";
        const size_t at = text.rfind(key);
        return at == std::string::npos ? -1 : std::stoll(text.substr(at + key.size()));
    }
    // Pauses, then seeks and returns the first picture shown after the seek.
    Shown seekAndTakeFirst(uint64_t target) {
        EXPECT_EQ(vdn_pause(player), VDN_SUCCESS);
        recorded.takePictures();
        EXPECT_EQ(vdn_seek(player, target), VDN_SUCCESS);
        EXPECT_TRUE(recorded.waitUntil([&] { return !recorded.pictures.empty(); }, 30));
        const std::vector<Shown> shown = recorded.takePictures();
        return shown.empty() ? Shown{} : shown[0];
    }

    std::string logPath;
    vdn_handle player = nullptr;
    Events recorded;
};

// ffmpeg's first picture, width x height I420 (chroma rounded up).
std::vector<uint8_t> ffmpegFirstPicture(const std::string& file, const char* decoder) {
    // A file of this process's own: other builds' runs of this test may run at the same time.
    const std::string out =
        testing::TempDir() + "first-picture-" + std::to_string(::getpid()) + ".yuv";
    const std::string command =
        std::string("ffmpeg -v error -y -flags unaligned -c:v ") + decoder + " -i '" + file +
        "' -map 0:v:0 -frames:v 1 -f rawvideo -pix_fmt yuv420p '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> picture((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    return picture;
}

// Samples of the shown frame (width x height, chroma halved and rounded
// down) that differ from the reference picture (w x h, chroma rounded up),
// over the region both cover.
size_t differences(const std::vector<uint8_t>& frame, uint32_t width, uint32_t height,
                   const std::vector<uint8_t>& reference, uint32_t w, uint32_t h) {
    size_t unequal = 0;
    const uint8_t* planes[3] = {frame.data(), frame.data() + width * height,
                                frame.data() + width * height + (width / 2) * (height / 2)};
    const uint32_t rw = (w + 1) / 2;
    const uint32_t rh = (h + 1) / 2;
    const uint8_t* theirs[3] = {reference.data(), reference.data() + w * h,
                                reference.data() + w * h + rw * rh};
    for (int p = 0; p < 3; ++p) {
        const uint32_t fw = p == 0 ? width : width / 2;
        const uint32_t fh = p == 0 ? height : height / 2;
        const uint32_t tw = p == 0 ? w : rw;
        const uint32_t th = p == 0 ? h : rh;
        for (uint32_t y = 0; y < std::min(fh, th); ++y) {
            for (uint32_t x = 0; x < std::min(fw, tw); ++x) {
                unequal += planes[p][y * fw + x] != theirs[p][y * tw + x];
            }
        }
    }
    return unequal;
}

struct Recording {
    std::string path;
    // The size the application is asked to accept, and the picture inside.
    uint32_t width;
    uint32_t height;
    uint32_t pictureWidth;
    uint32_t pictureHeight;
    bool generated;
    // ffmpeg decoder for the first picture; null where ffmpeg cannot read
    // the file (VP9 in Ogg).
    const char* reference;
};

} // namespace

TEST_F(VideoPlaybackTest, EveryVideoRecordingShowsItsPictures) {
    const Recording recordings[] = {
        {fixture("theora-160x120.ogg"), 160, 120, 160, 120, true, "theora"},
        {fixture("vp8-160x120.ogg"), 160, 120, 160, 120, true, "libvpx"},
        {fixture("vp9-160x120.ogg"), 160, 120, 160, 120, true, nullptr},
        {fixture("dirac-160x120.ogg"), 160, 120, 160, 120, true, "dirac"},
        {fixture("ogg-start-2s.ogg"), 160, 120, 160, 120, true, "theora"},
        {fixture("theora-1920x1080.ogg"), 1920, 1080, 1920, 1080, false, "theora"},
        {fixture("webm-vorbis-vp8.webm"), 160, 120, 160, 120, true, "libvpx"},
        {fixture("webm-opus-13ch-vp9.webm"), 160, 120, 160, 120, true, "libvpx-vp9"},
        {fixture("mkv-vorbis-theora.mkv"), 160, 120, 160, 120, true, "theora"},
        {videoFixture("vp9-161x121.ogg"), 161, 121, 161, 121, false, nullptr},
        {external("sample.oggtheora"), 300, 200, 300, 200, false, "theora"},
        {external("multiplex.ogg"), 500, 500, 500, 500, false, "theora"},
        {external("bear-vp9.webm"), 320, 240, 320, 240, false, "libvpx-vp9"},
        {external("bbb_480p_vp9_opus_1second.webm"), 854, 480, 854, 480, false, "libvpx-vp9"},
    };
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.path);
        recorded.generated = r.generated;
        recorded.first.clear();
        ASSERT_EQ(vdn_open(player, r.path.c_str()), VDN_SUCCESS);
        const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
        EXPECT_EQ(recorded.takeLog(),
                  (std::vector<std::string>{"open " + size, "state 3", "speed 1"}));
        ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
        ASSERT_TRUE(recorded.waitFor("state 1")) << "no end of file";
        ASSERT_TRUE(recorded.waitFor("speed 1"));
        const std::vector<std::string> log = recorded.takeLog();
        EXPECT_EQ(log,
                  (std::vector<std::string>{"state 2", "clear", "state 1", "state 3", "speed 1"}));
        const std::vector<Shown> shown = recorded.takePictures();
        ASSERT_FALSE(shown.empty());
        int64_t previous = -1;
        for (const Shown& s : shown) {
            EXPECT_EQ(s.width, r.width);
            EXPECT_EQ(s.height, r.height);
            if (r.generated) {
                EXPECT_GT(s.index, previous) << "pictures in order, each shown once";
                previous = s.index;
            }
        }
        if (r.generated) {
            EXPECT_EQ(shown.front().index % 50, 0) << "the first picture of the file comes first";
            EXPECT_GE(shown.size(), 25u) << "most of the 50 pictures are shown";
        }
        if (r.reference != nullptr) {
            const std::vector<uint8_t> reference = ffmpegFirstPicture(r.path, r.reference);
            const uint32_t chroma = ((r.pictureWidth + 1) / 2) * ((r.pictureHeight + 1) / 2);
            ASSERT_EQ(reference.size(), r.pictureWidth * r.pictureHeight + 2 * chroma)
                << "ffmpeg's whole first picture";
            EXPECT_EQ(differences(recorded.first, r.width, r.height, reference, r.pictureWidth,
                                  r.pictureHeight),
                      0u)
                << "the first picture in the documented layout";
        }
        ASSERT_EQ(vdn_close(player), VDN_SUCCESS);
        EXPECT_EQ(recorded.takeLog(), (std::vector<std::string>{"speed 1", "close", "state 0"}));
    }
}

// The first picture after a seek is the one at or after the asked time,
// however far before it the seek point lies, for every codec, also Dirac
// whose pictures come before their packet is consumed.
TEST_F(VideoPlaybackTest, SeekingShowsThePictureAtOrAfterTheSeekPoint) {
    const struct {
        std::string path;
        uint64_t targets[3];
    } recordings[] = {
        {fixture("seek-theora-vorbis-30s.ogg"), {12340, 20000, 7999}},
        {videoFixture("vp8-10s.mkv"), {5010, 8000, 2999}},
        {videoFixture("dirac-10s.mkv"), {5010, 8000, 2999}},
        {videoFixture("vp9-10s.mkv"), {5010, 8000, 2999}},
        {videoFixture("vp8-10s.ogg"), {5010, 8000, 2999}},
        {videoFixture("vp9-10s.ogg"), {5010, 8000, 2999}},
        {videoFixture("dirac-10s.ogg"), {5010, 8000, 2999}},
    };
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.path);
        ASSERT_EQ(vdn_open(player, r.path.c_str()), VDN_SUCCESS);
        ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
        for (uint64_t target : r.targets) {
            const Shown first = seekAndTakeFirst(target);
            const int64_t found = soughtTo();
            EXPECT_LE(found, static_cast<int64_t>(target) * 1000000);
            EXPECT_GE(found, static_cast<int64_t>(target) * 1000000 - 1500000000);
            // 40 ms per picture; the first one starting at or after the target.
            const int64_t expected = (static_cast<int64_t>(target) * 1000000 + 39999999) / 40000000;
            EXPECT_EQ(first.index, expected) << "seek to " << target << " ms, landed at " << found;
        }
        ASSERT_EQ(vdn_close(player), VDN_SUCCESS);
    }
}

// libavcodec's Dirac decoder takes no 4:2:0 picture of odd size: such a
// file is refused cleanly.
TEST_F(VideoPlaybackTest, OddSizedDiracIsRefused) {
    EXPECT_EQ(vdn_open(player, videoFixture("dirac-161x121.ogg").c_str()), VDN_ERROR_OPEN_FILE);
    EXPECT_EQ(vdn_state(player), VDN_STATE_CLOSED);
}

// Without sound the pictures pace themselves: every picture is shown (the
// video clock drops none) over the recording's own length.
TEST_F(VideoPlaybackTest, AVideoOnlyRecordingRunsOnTheVideoClock) {
    ASSERT_EQ(vdn_open(player, fixture("vp9-160x120.ogg").c_str()), VDN_SUCCESS);
    ASSERT_EQ(vdn_play(player), VDN_SUCCESS);
    ASSERT_TRUE(recorded.waitFor("state 1"));
    const std::vector<Shown> shown = recorded.takePictures();
    ASSERT_EQ(shown.size(), 50u);
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].index, static_cast<int64_t>(k));
    }
    const double seconds =
        std::chrono::duration<double>(shown.back().at - shown.front().at).count();
    std::printf("50 pictures of a video-only file shown over %.3f s (49 frames: 1.96 s)\n",
                seconds);
    EXPECT_NEAR(seconds, 1.96, 0.5);
}
