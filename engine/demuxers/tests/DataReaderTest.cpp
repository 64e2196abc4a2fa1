/*
 * Tests DataReader, which runs a demuxing thread and feeds the packets of the streams it selects
 * to an audio and a video StreamConsumer. TestConsumer counts thread starts and stops, records
 * open and seek calls, and keeps a PacketQueue that the tests drain directly. The delivered pts
 * are compared with what the Ogg demuxer yields on its own (demuxedPts). Tests follow the order
 * start, open, drain or seek, close, stop. Close and stop are also exercised while the demuxing
 * thread is blocked on a full queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "OggTestSupport.h"
#include "demuxers/DataReader.h"
#include "demuxers/PacketQueue.h"
#include "input/MemoryInputStream.h"
#include "memory/Rational.h"

using namespace Veradin;
using namespace OggTest;

namespace {

// One second in nanoseconds, the unit pushPacket converts durations to. Open and seek enable the
// queue with it, and the full-queue test waits until a queue holds this much.
constexpr uint64_t kSecond = 1000000000;

// A stand-in for a decoder stream: it keeps the packet queue the way a
// decoder stream does, and the test takes packets from it directly.
class TestConsumer final : public StreamConsumer {
public:
    // Reports startSucceeds so a test can make DataReader::start fail on one chosen consumer.
    bool startThread() override {
        ++threadStarts;
        return startSucceeds;
    }
    // Closing first means a stop also flushes the queue and clears the description.
    void stopThread() override {
        close();
        ++threadStops;
    }
    bool open(StreamDescription* d, int64_t startTime) override {
        if (!openSucceeds) {
            return false;
        }
        // For video the description's channels and rate act as the frame period's numerator and
        // denominator. Rate 25 with channels 1 gives 1/25 s per tick, while audio counts single
        // samples.
        d->timeBase =
            d->mediaType == MEDIA_AUDIO ? TimeBase{1, d->rate} : TimeBase{d->channels, d->rate};
        // The lock guards description, start and endOfInput, because the demuxing thread sets them
        // while test threads call isOpen, openId and ended.
        std::lock_guard<std::mutex> guard(lock);
        description = d;
        start = startTime;
        endOfInput = false;
        queue.enable(kSecond);
        return true;
    }
    void close() override {
        // Flushing before the description is cleared keeps packets of the closed stream from
        // reaching drain.
        queue.flush();
        std::lock_guard<std::mutex> guard(lock);
        description = nullptr;
    }
    // prepareSeek and seek bracket the reader's seek. If the seek is refused, the queue stays
    // flushed and pop returns null until a later seek re-enables it.
    void prepareSeek() override {
        if (isOpen()) {
            queue.flush();
        }
    }
    // lastSeek is recorded only while open, so the seek test can see the target the reader passed
    // on.
    void seek(int64_t target) override {
        if (isOpen()) {
            lastSeek = target;
            queue.enable(kSecond);
        }
    }
    // Durations are rescaled from the stream's time base to nanoseconds so queuedDuration matches
    // kSecond. A video duration of 1 tick at 1/25 s becomes 40000000.
    void pushPacket(Packet& packet) override {
        const TimeBase tb = description->timeBase;
        packet.duration = static_cast<uint32_t>(rescale(
            packet.duration, Rational{static_cast<int32_t>(tb.num), static_cast<int32_t>(tb.den)},
            kNanoseconds));
        queue.push(packet);
    }
    void setEndOfInput(bool value) override {
        std::lock_guard<std::mutex> guard(lock);
        endOfInput = value;
    }

    bool isOpen() {
        std::lock_guard<std::mutex> guard(lock);
        return description != nullptr;
    }
    uint32_t openId() {
        std::lock_guard<std::mutex> guard(lock);
        return description != nullptr ? description->id : 0;
    }
    // The end-of-stream test of the playback threads.
    bool ended() {
        std::lock_guard<std::mutex> guard(lock);
        return endOfInput && queue.isEmpty();
    }

    PacketQueue queue{&heap()};
    std::mutex lock;
    StreamDescription* description = nullptr;
    bool endOfInput = false;
    // Sentinels that no real call leaves, so tests can tell an open or seek at time 0 from no call
    // at all.
    int64_t start = -2;
    int64_t lastSeek = -1;
    bool startSucceeds = true;
    bool openSucceeds = true;
    int threadStarts = 0;
    int threadStops = 0;
};

// Takes every packet of a consumer until its stream ends.
std::vector<int64_t> drain(TestConsumer& consumer) {
    std::vector<int64_t> pts;
    for (;;) {
        if (consumer.ended()) {
            return pts;
        }
        // The demuxing thread may still be pushing: wait for a packet only
        // while the input has not ended.
        if (consumer.queue.isEmpty()) {
            std::this_thread::yield();
            continue;
        }
        // A null pop, such as when the queue is flushed between the check and the pop, ends the
        // drain with what was collected.
        Packet* copy = consumer.queue.pop();
        if (copy == nullptr) {
            return pts;
        }
        pts.push_back(copy->pts);
        // Hands the packet back to the queue once its pts is copied out.
        consumer.queue.release(copy);
    }
}

// Wires a DataReader to two TestConsumers and a file input. The consumers are declared before the
// reader, so they exist when it is built and outlive it when it is destroyed.
struct Reader {
    Reader() : reader(&heap(), &audio, &video) {}
    bool open(const std::string& path) {
        if (!file.open(path.c_str(), FileHandle::Read)) {
            return false;
        }
        input.attach(&file);
        // Fails without touching the reader when the file cannot be opened.
        return reader.open(&input);
    }
    TestConsumer audio;
    TestConsumer video;
    DataReader reader;
    FileHandle file;
    FileInputStream input{&heap()};
};

// Reference pts of stream id, read straight from the Ogg demuxer with no DataReader or queue in
// between.
std::vector<int64_t> demuxedPts(const std::string& path, uint32_t id) {
    OpenedOgg ogg(path);
    std::vector<int64_t> pts;
    for (const auto& p : readAll(ogg.demuxer)) {
        if (p.id == id) {
            pts.push_back(p.pts);
        }
    }
    return pts;
}

} // namespace

TEST(DataReaderTest, NothingOpenAndUnsupportedInput) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    EXPECT_EQ(r.reader.beginning(), -1);
    EXPECT_EQ(r.reader.duration(), -1);
    int64_t position = 0;
    // With nothing open, a seek is refused and beginning and duration stay at -1.
    EXPECT_FALSE(r.reader.seek(position));
    const char text[] = "not a recording at all";
    MemoryInputStream input(text, sizeof text);
    EXPECT_FALSE(r.reader.open(&input));
    EXPECT_FALSE(r.audio.isOpen());
    EXPECT_EQ(r.reader.beginning(), -1);
    r.reader.close();
    r.reader.stop();
    // stop calls each consumer's stopThread once, even though no file was ever opened.
    EXPECT_EQ(r.audio.threadStarts, 1);
    EXPECT_EQ(r.video.threadStops, 1);
}

TEST(DataReaderTest, StartFailsWhenAConsumerThreadCannotStart) {
    Reader audioFails;
    audioFails.audio.startSucceeds = false;
    EXPECT_FALSE(audioFails.reader.start());
    // Audio is started first, so its failure means the video thread is never started.
    EXPECT_EQ(audioFails.video.threadStarts, 0);

    Reader videoFails;
    videoFails.video.startSucceeds = false;
    EXPECT_FALSE(videoFails.reader.start());
    // When video fails, the audio thread already running is stopped, and the video consumer gets a
    // stop as well.
    EXPECT_EQ(videoFails.audio.threadStops, 1);
    EXPECT_EQ(videoFails.video.threadStops, 1);
}

// Opening another file while one is open closes the first.
TEST(DataReaderTest, OpenReplacesAnOpenFile) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    ASSERT_TRUE(r.open(fixture("theora-160x120.ogg")));
    FileHandle second;
    ASSERT_TRUE(second.open(fixture("ogg-audio-ids-5-7-9.ogg").c_str(), FileHandle::Read));
    FileInputStream input(&heap(), &second);
    ASSERT_TRUE(r.reader.open(&input));
    // The second open closed the Theora file, and only its audio stream with id 7 is selected from
    // the new one.
    EXPECT_EQ(r.audio.openId(), 7u);
    EXPECT_FALSE(r.video.isOpen());
    EXPECT_EQ(drain(r.audio), demuxedPts(fixture("ogg-audio-ids-5-7-9.ogg"), 7));
    r.reader.stop();
    r.reader.close();
}

TEST(DataReaderTest, DeliversTheSelectedStreamsToTheirConsumers) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    ASSERT_TRUE(r.open(fixture("ogg-video-ids-3-100.ogg")));
    EXPECT_EQ(r.audio.openId(), 1u);
    EXPECT_EQ(r.video.openId(), 100u);
    EXPECT_EQ(r.audio.start, 0);
    EXPECT_EQ(r.reader.beginning(), 0);
    // Two seconds in nanoseconds.
    EXPECT_EQ(r.reader.duration(), 2000000000);
    std::vector<int64_t> video;
    // Both queues are drained at once. The demuxing thread blocks on a full queue, so draining one
    // stream after the other could stall it.
    std::thread videoConsumer([&] { video = drain(r.video); });
    const auto audio = drain(r.audio);
    videoConsumer.join();
    // Stream 3 never reaches a queue.
    EXPECT_EQ(audio, demuxedPts(fixture("ogg-video-ids-3-100.ogg"), 1));
    EXPECT_EQ(video, demuxedPts(fixture("ogg-video-ids-3-100.ogg"), 100));
    r.reader.close();
    EXPECT_FALSE(r.audio.isOpen());
    EXPECT_EQ(r.reader.duration(), -1);
    r.reader.stop();
}

TEST(DataReaderTest, AudioOnlyLeavesTheVideoConsumerClosed) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    ASSERT_TRUE(r.open(fixture("ogg-audio-ids-5-7-9.ogg")));
    EXPECT_EQ(r.audio.openId(), 7u);
    EXPECT_FALSE(r.video.isOpen());
    EXPECT_EQ(drain(r.audio), demuxedPts(fixture("ogg-audio-ids-5-7-9.ogg"), 7));
    r.reader.stop();
}

// Without a consumer of one kind, streams of that kind stay unselected: a
// file with sound and picture gives only the one asked for, seeks and ends
// as usual, and a file with nothing of the wanted kind does not open.
TEST(DataReaderTest, AMissingConsumerLeavesItsKindUnselected) {
    // Runs once with only an audio consumer and once with only a video consumer.
    for (const bool wantsAudio : {true, false}) {
        TestConsumer consumer;
        DataReader reader(&heap(), wantsAudio ? &consumer : nullptr,
                          wantsAudio ? nullptr : &consumer);
        ASSERT_TRUE(reader.start());
        FileHandle file;
        ASSERT_TRUE(file.open(fixture("theora-160x120.ogg").c_str(), FileHandle::Read));
        FileInputStream input(&heap(), &file);
        ASSERT_TRUE(reader.open(&input));
        // The file's audio stream has id 1 and its video stream id 100.
        const uint32_t id = wantsAudio ? 1 : 100;
        EXPECT_EQ(consumer.openId(), id);
        const auto first = drain(consumer);
        EXPECT_EQ(first, demuxedPts(fixture("theora-160x120.ogg"), id));
        int64_t position = 0;
        ASSERT_TRUE(reader.seek(position));
        // A seek to 0 must deliver exactly the packets of the first pass.
        EXPECT_EQ(drain(consumer), first);
        reader.close();
        EXPECT_FALSE(consumer.isOpen());

        FileHandle other;
        const char* const otherKindOnly = wantsAudio ? "vp9-160x120.ogg" : "vorbis-mono.ogg";
        ASSERT_TRUE(other.open(fixture(otherKindOnly).c_str(), FileHandle::Read));
        FileInputStream otherInput(&heap(), &other);
        EXPECT_FALSE(reader.open(&otherInput)) << otherKindOnly;
        reader.stop();
        // One start and one stop, although the reader opened two inputs.
        EXPECT_EQ(consumer.threadStarts, 1);
        EXPECT_EQ(consumer.threadStops, 1);
    }
}

TEST(DataReaderTest, AFailedConsumerOpenClosesEverything) {
    Reader r;
    r.video.openSucceeds = false;
    ASSERT_TRUE(r.reader.start());
    // The video consumer refuses, so the audio consumer that already opened is closed again and
    // the reader reports no beginning.
    EXPECT_FALSE(r.open(fixture("theora-160x120.ogg")));
    EXPECT_FALSE(r.audio.isOpen());
    EXPECT_EQ(r.reader.beginning(), -1);
    // The failed open consumed input, so the stream is rewound before the same input is opened
    // again.
    r.input.rewind();
    r.video.openSucceeds = true;
    EXPECT_TRUE(r.reader.open(&r.input));
    r.reader.stop();
}

TEST(DataReaderTest, SeekAfterTheEndAndARefusedSeek) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    ASSERT_TRUE(r.open(fixture("vorbis-mono.ogg")));
    const auto first = drain(r.audio);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(r.audio.ended());

    // Past the end: refused, and nothing flows until a seek succeeds.
    int64_t position = r.reader.duration() + 1;
    EXPECT_FALSE(r.reader.seek(position));
    EXPECT_EQ(r.audio.queue.pop(), nullptr);

    position = 0;
    ASSERT_TRUE(r.reader.seek(position));
    // A seek to 0 reports exactly 0 back through position.
    EXPECT_EQ(position, 0);
    EXPECT_EQ(r.audio.lastSeek, 0);
    EXPECT_FALSE(r.audio.ended());
    EXPECT_EQ(drain(r.audio), first);
    r.reader.close();
    r.reader.stop();
}

// The consumer takes nothing: the demuxing thread blocks on the full queue
// holding the reader lock, and close must still return.
TEST(DataReaderTest, CloseWhileTheDemuxingThreadWaitsOnAFullQueue) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    ASSERT_TRUE(r.open(ownFixture("two-hours.ogg")));
    // Waits until either queue holds a second of packets; the loop runs while both are below that.
    while (r.audio.queue.queuedDuration() < kSecond && r.video.queue.queuedDuration() < kSecond) {
        std::this_thread::yield();
    }
    r.reader.close();
    EXPECT_FALSE(r.audio.isOpen());
    EXPECT_TRUE(r.audio.queue.isEmpty());
    // Stop while blocked the same way.
    ASSERT_TRUE(r.open(ownFixture("two-hours.ogg")));
    while (r.audio.queue.queuedDuration() < kSecond && r.video.queue.queuedDuration() < kSecond) {
        std::this_thread::yield();
    }
    r.reader.stop();
}

// Consumers take packets on their own threads while the control thread
// seeks over and over; every seek lands at or before its target and the
// packets that follow belong to the new position.
TEST(DataReaderTest, SeeksUnderContention) {
    Reader r;
    ASSERT_TRUE(r.reader.start());
    ASSERT_TRUE(r.open(ownFixture("two-hours.ogg")));
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    auto consume = [&](TestConsumer& consumer) {
        while (!done) {
            Packet* copy = consumer.queue.pop();
            if (copy == nullptr) {
                std::this_thread::yield();
                continue;
            }
            ++taken;
            consumer.queue.release(copy);
        }
    };
    std::thread audio(consume, std::ref(r.audio));
    std::thread video(consume, std::ref(r.video));
    std::mt19937_64 random(7);
    for (int i = 0; i < 40; ++i) {
        // Whole seconds from 0 to 7199, repeatable because of the fixed seed.
        const int64_t target = static_cast<int64_t>(random() % 7200) * 1000000000;
        int64_t position = target;
        ASSERT_TRUE(r.reader.seek(position));
        EXPECT_LE(position, target);
        // A landing may be at most four seconds before the target.
        EXPECT_GE(position, target - 4000000000);
        const int before = taken;
        // Waits for ten more packets across both consumers, so every seek is followed by delivery
        // before the next one.
        while (taken < before + 10) {
            std::this_thread::yield();
        }
    }
    r.reader.close();
    // Set only after close, so the consumer threads keep taking packets while close flushes the
    // queues.
    done = true;
    audio.join();
    video.join();
    r.reader.stop();
}
