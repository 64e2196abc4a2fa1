// Matroska recordings through the data reader: probed, opened, streams
// selected and every packet of the selected streams handed over.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "LogCapture.h"
#include "MatroskaTestSupport.h"
#include "demuxers/DataReader.h"

using namespace MatroskaTest;
using Veradin::Testing::LogCapture;

namespace {

// Keeps the timestamps of the packets pushed to it.
class RecordingConsumer final : public StreamConsumer {
public:
    bool startThread() override { return true; }
    void stopThread() override {}
    bool open(StreamDescription* description, int64_t) override {
        std::lock_guard<std::mutex> guard(lock_);
        id_ = description->id;
        open_ = true;
        return true;
    }
    void close() override {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = false;
    }
    void prepareSeek() override {}
    void seek(int64_t) override {
        std::lock_guard<std::mutex> guard(lock_);
        pts_.clear();
        ended_ = false;
    }
    void pushPacket(Packet& packet) override {
        std::lock_guard<std::mutex> guard(lock_);
        pts_.push_back(packet.pts);
    }
    void setEndOfInput(bool endOfInput) override {
        std::lock_guard<std::mutex> guard(lock_);
        ended_ = endOfInput;
        changed_.notify_all();
    }

    // The timestamps pushed until the end of the input; none when it has
    // not come within 10 s.
    std::optional<std::vector<int64_t>> waitForEnd() {
        std::unique_lock<std::mutex> guard(lock_);
        if (!changed_.wait_for(guard, std::chrono::seconds(10), [this] { return ended_; })) {
            return std::nullopt;
        }
        return pts_;
    }
    bool isOpen() {
        std::lock_guard<std::mutex> guard(lock_);
        return open_;
    }
    uint32_t id() {
        std::lock_guard<std::mutex> guard(lock_);
        return id_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int64_t> pts_;
    uint32_t id_ = 0;
    bool open_ = false;
    bool ended_ = false;
};

struct Reader {
    Reader() : reader(&testHeap(), &audio, &video) { EXPECT_TRUE(reader.start()); }
    ~Reader() {
        reader.close();
        reader.stop();
    }
    bool open(const std::string& path) {
        if (!file.open(path.c_str(), FileHandle::Read)) {
            return false;
        }
        input.attach(&file);
        return reader.open(&input);
    }
    RecordingConsumer audio;
    RecordingConsumer video;
    DataReader reader;
    FileHandle file;
    FileInputStream input{&testHeap()};
};

// The timestamps of one stream as the demuxer delivers them alone.
std::vector<int64_t> demuxedPts(const std::string& path, uint32_t id) {
    Opened file(path);
    std::vector<int64_t> pts;
    for (const auto& p : readAll(*file.demuxer)) {
        if (p.id == id) {
            pts.push_back(p.pts);
        }
    }
    return pts;
}

} // namespace

TEST(MatroskaDataReaderTest, PlaysTheSelectedStreamsToTheEnd) {
    Reader r;
    ASSERT_TRUE(r.open(fixture("mkv-audio-ids-5-7-9.mkv")));
    // Without id 1, the audio stream with the fewest channels.
    EXPECT_EQ(r.audio.id(), 7u);
    EXPECT_FALSE(r.video.isOpen());
    EXPECT_EQ(r.reader.beginning(), 0);
    EXPECT_EQ(r.audio.waitForEnd(), demuxedPts(fixture("mkv-audio-ids-5-7-9.mkv"), 7));

    Reader webm;
    ASSERT_TRUE(webm.open(fixture("webm-vorbis-vp8.webm")));
    EXPECT_EQ(webm.audio.id(), 1u);
    EXPECT_EQ(webm.video.id(), 100u);
    EXPECT_EQ(webm.reader.duration(), 2000000000);
    const auto video = webm.video.waitForEnd();
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(*video, demuxedPts(fixture("webm-vorbis-vp8.webm"), 100));
    EXPECT_EQ(video->size(), 50u);

    // The cue search never settles on the last cue point (its loop ends
    // when the bounds meet, before testing it): with cue points at 0 and
    // 1 s, 1.5 s resumes from 0.
    int64_t position = 1500000000;
    ASSERT_TRUE(webm.reader.seek(position));
    EXPECT_EQ(position, 0);
    const auto resumed = webm.video.waitForEnd();
    ASSERT_TRUE(resumed.has_value());
    EXPECT_EQ(*resumed, *video);
}

// Blocks in BlockGroups and a 40-bit TrackUID play to the end: as many
// packets as ffprobe finds.
TEST(MatroskaDataReaderTest, BlockGroupsAndLargeTrackUidsPlayToTheEnd) {
    for (const char* name : {"mkv-block-groups.mkv", "mkv-track-uid-40bit.mkv"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        Reader r;
        ASSERT_TRUE(r.open(fixture(name)));
        const auto audio = r.audio.waitForEnd();
        ASSERT_TRUE(audio.has_value());
        const std::string packets = commandOutput(
            "ffprobe -v error -select_streams a:0 -show_entries packet=pts -of csv=p=0 '" +
            fixture(name) + "' | wc -l");
        EXPECT_EQ(audio->size(), std::stoul(packets));
        EXPECT_FALSE(log.contains("Failed to read next block from the input! Corrupted file?"));
    }
}
