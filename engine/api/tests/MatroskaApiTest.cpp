// Matroska and WebM recordings opened through the exported API: channel
// names from the Matroska tags, and the files the engine refuses by design.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "veradin_player.h"

namespace {

// Returns 0 for any picture size. These tests look only at audio channels and durations, so no
// picture is ever inspected.
int32_t acceptPictures(uint32_t, uint32_t, void*) {
    return 0;
}
void ignore(void*) {}
void ignoreFrame(const vdn_video_frame*, void*) {}

// Shared by both tests through SetUp. Its user data is null because none of the callbacks read it.
const vdn_video_callbacks kVideo = {acceptPictures, ignore, ignoreFrame, ignore, nullptr};

// Each helper joins a file name to one of three build-time directories. The cases below mix files
// from all three.
std::string fixture(const std::string& name) {
    return std::string(VERADIN_FIXTURE_DIR) + "/" + name;
}
std::string ownFixture(const std::string& name) {
    return std::string(VERADIN_MATROSKA_FIXTURE_DIR) + "/" + name;
}
std::string external(const std::string& name) {
    return std::string(VERADIN_EXTERNAL_DIR) + "/" + name;
}

class MatroskaApiTest : public testing::Test {
protected:
    // Initializes with a log file in the temp directory so logContains can search what the engine
    // wrote. The handle is created only after initialization succeeds.
    void SetUp() override {
        logPath_ = testing::TempDir() + "matroska-api.log";
        ASSERT_EQ(vdn_initialize(logPath_.c_str()), VDN_SUCCESS);
        ASSERT_EQ(vdn_create(&handle_, &kVideo), VDN_SUCCESS);
    }
    // Undoes SetUp in reverse order: the handle is destroyed before the engine shuts down.
    void TearDown() override {
        vdn_destroy(handle_);
        vdn_shutdown();
    }
    // Rereads the log from its start on each call and matches text only within a single line. Text
    // split across lines is not found.
    bool logContains(const std::string& text) {
        std::ifstream in(logPath_);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string logPath_;
    vdn_handle handle_ = nullptr;
};

} // namespace

// Both cases expect a 2000 ms duration and the same two code and name pairs. Only the container
// and codec differ.
TEST_F(MatroskaApiTest, ChannelNamesComeFromTheTags) {
    const struct {
        const char* file;
        int32_t channels;
        const char* code0;
        const char* name0;
        const char* code1;
        const char* name1;
    } cases[] = {
        {"vorbis-13ch.mka", 13, "SED", "Sędzia", "LAW1", "Ławnik 1"},
        {"opus-13ch.webm", 13, "SED", "Sędzia", "LAW1", "Ławnik 1"},
    };
    // Each case opens, checks and closes, so the same handle is reused for the next file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(vdn_open(handle_, ownFixture(c.file).c_str()), VDN_SUCCESS);
        EXPECT_EQ(vdn_stream_duration(handle_), 2000);
        ASSERT_EQ(vdn_audio_channel_count(handle_), c.channels);
        // One pointer is reused for all four lookups. Each result is compared before the next call
        // overwrites it.
        const char* text = nullptr;
        ASSERT_EQ(vdn_audio_channel_code(handle_, 0, &text), VDN_SUCCESS);
        EXPECT_STREQ(text, c.code0);
        ASSERT_EQ(vdn_audio_channel_name(handle_, 0, &text), VDN_SUCCESS);
        EXPECT_STREQ(text, c.name0);
        ASSERT_EQ(vdn_audio_channel_code(handle_, 1, &text), VDN_SUCCESS);
        EXPECT_STREQ(text, c.code1);
        ASSERT_EQ(vdn_audio_channel_name(handle_, 1, &text), VDN_SUCCESS);
        EXPECT_STREQ(text, c.name1);
        EXPECT_EQ(vdn_close(handle_), VDN_SUCCESS);
    }
}

// Files refused before (a TrackUID above 32 bits, whose tags still name the
// channels; stereo Opus without a mapping table) and a live recording
// without Duration open, with their channels and their length.
TEST_F(MatroskaApiTest, FilesFromOtherProgramsOpenWithTheirChannelsAndLength) {
    // Durations are compared exactly in milliseconds, including for the file with no Duration
    // element.
    const struct {
        std::string path;
        int32_t channels;
        const char* code0;
        int64_t durationMs;
    } cases[] = {
        {fixture("mkv-track-uid-40bit.mkv"), 2, "SED", 2000},
        {external("bbb_1ch_48kHz_q10_opus.webm"), 1, "microphone", 3008},
        {external("bear-opus.mka"), 2, "microphone", 2741},
        {external("other-programs/no_duration.webm"), 2, "microphone", 4939},
    };
    // Only channel 0's code is checked here, alongside the count and the length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(vdn_open(handle_, c.path.c_str()), VDN_SUCCESS);
        EXPECT_EQ(vdn_audio_channel_count(handle_), c.channels);
        const char* text = nullptr;
        ASSERT_EQ(vdn_audio_channel_code(handle_, 0, &text), VDN_SUCCESS);
        EXPECT_STREQ(text, c.code0);
        EXPECT_EQ(vdn_stream_duration(handle_), c.durationMs);
        EXPECT_EQ(vdn_close(handle_), VDN_SUCCESS);
    }
}
