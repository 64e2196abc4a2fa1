// The decoder streams with test adapters registered under a codec id that no
// real adapter uses, fed packets directly as the demuxing thread would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "decoder/RegisterDecoder.h"
#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "memory/MallocAllocator.h"
#include "memory/Rational.h"

using namespace Veradin;

namespace {

// Both test adapters register under this id, so a stream opened with it gets them instead of a
// real codec.
constexpr CodecId kTestCodec = static_cast<CodecId>(200);

// Never consumes a packet and never produces anything.
class StuckAudioDecoder final : public AudioDecoder {
public:
    explicit StuckAudioDecoder(Allocator&) : AudioDecoder("stuck") {}
    bool open(const StreamDescription&) override { return true; }
    void close() override {}
    // Returning false reports the packet as not consumed, and the packet is never changed, so
    // every call leaves the stream exactly where it was.
    bool decode(Packet&, AudioBuffer&, bool&) override {
        ++calls;
        return false;
    }
    bool drain(Packet&, AudioBuffer&, bool&) override { return true; }
    uint32_t finish(Packet&) override { return 0; }
    bool setPosition(int64_t) override { return true; }
    // Shared by every instance and never reset, so it counts each decode call made in the process.
    static inline std::atomic<int> calls{0};
};

// One picture per packet: the packet's first byte in the picture's first
// byte, stamped by the frame counter.
class MarkerVideoDecoder final : public VideoDecoder {
public:
    explicit MarkerVideoDecoder(Allocator&) : VideoDecoder("marker") {}
    bool open(const StreamDescription& description) override {
        // The picture duration is channels/rate seconds, so the fixture's rate 25 and channels 1
        // give 1/25 s; before open it is also 1/25.
        fps_ = Rational{static_cast<int32_t>(description.channels),
                        static_cast<int32_t>(description.rate)};
        return true;
    }
    void close() override {}
    bool decode(Packet& packet, Frame& frame, bool& full) override {
        // An empty packet counts as consumed and yields no picture.
        if (packet.size == 0 || packet.data == nullptr) {
            return true;
        }
        frame.data()[0] = packet.data[0];
        full = true;
        // Stamps the packet with the picture index times the duration in nanoseconds, e.g. index 2
        // at 1/25 s gives 80,000,000; the index keeps rising across packets until setPosition.
        packet.pts = rescale(counter_++, fps_, kNanoseconds);
        return true;
    }
    bool setPosition(int64_t position) override {
        // A new position restarts the index the stamps are computed from.
        counter_ = position;
        return true;
    }

private:
    Rational fps_{1, 25};
    int64_t counter_ = 0;
};

// Registration runs during static initialisation, before any test, so the decoder streams find
// both adapters by kTestCodec.
const RegisterDecoder<AudioDecoder, StuckAudioDecoder> registerStuck("Stuck", kTestCodec);
const RegisterDecoder<VideoDecoder, MarkerVideoDecoder> registerMarker("Marker", kTestCodec);

// Polls the predicate every millisecond on the calling thread and returns false after 30 seconds,
// so callers fail instead of hanging.
template <class Predicate> bool waitFor(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(StuckAdapterTest, PacketThatNeverGetsConsumedIsSkipped) {
    Testing::LogCapture log;
    MallocAllocator heap;
    AudioBufferCache cache(&heap);
    AudioDecoderStream stream(&heap, &cache);
    ASSERT_TRUE(stream.startThread());
    StreamDescription d{};
    d.codec = kTestCodec;
    d.mediaType = MEDIA_AUDIO;
    d.rate = 8000;
    d.channels = 1;
    ASSERT_TRUE(stream.open(&d, 0));
    const uint8_t payload[4] = {1, 2, 3, 4};
    // Two identical packets of 160 samples each, 20 ms apart at 8000 Hz; both must end in a skip.
    for (int i = 0; i < 2; ++i) {
        Packet p{};
        p.data = payload;
        p.size = sizeof payload;
        p.pts = 160 * (i + 1);
        p.duration = 160;
        stream.pushPacket(p);
    }
    // Counts whole skip lines in a fresh snapshot on each poll, because the stream thread may
    // still be logging while the test reads.
    EXPECT_TRUE(waitFor([&] {
        int skipped = 0;
        for (const std::string& line : log.lines()) {
            skipped += line == "ERROR|Decoder audio stream|Decoder makes no progress on a packet; "
                               "skipped.";
        }
        return skipped == 2;
    }));
    // At most 34 decode attempts in all, an average of 17 per stuck packet, before both were
    // skipped.
    EXPECT_LE(StuckAudioDecoder::calls.load(), 2 * 17);
    stream.stopThread();
}

// A stream destroyed while its thread runs (open or not) ends the thread.
TEST(StreamLifetimeTest, DestroyingAStartedStreamEndsItsThread) {
    Testing::LogCapture log;
    MallocAllocator heap;
    AudioBufferCache cache(&heap);
    {
        AudioDecoderStream idle(&heap, &cache);
        ASSERT_TRUE(idle.startThread());
    }
    StreamDescription d{};
    d.codec = CODEC_PCM;
    d.mediaType = MEDIA_AUDIO;
    d.rate = 8000;
    d.channels = 1;
    {
        AudioDecoderStream open(&heap, &cache);
        ASSERT_TRUE(open.startThread());
        ASSERT_TRUE(open.open(&d, 0));
    }
    // Zero means the destroyed open stream gave back every buffer it took from the shared cache.
    EXPECT_EQ(cache.total(), 0u);
}

class VideoStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // The thread starts for every test; TearDown stops it after the test's own close.
        ASSERT_TRUE(stream.startThread());
        description.codec = kTestCodec;
        description.mediaType = MEDIA_VIDEO;
        description.rate = 25;
        // With the decoder's channels/rate reading these give pictures of 1/25 s.
        description.channels = 1;
        description.width = 16;
        description.height = 16;
    }
    void TearDown() override { stream.stopThread(); }

    void push(uint8_t marker, int64_t pts, uint32_t flags) {
        // The Packet only points at the marker byte, so each packet keeps its own vector alive in
        // packets.
        packets.push_back(std::vector<uint8_t>{marker});
        Packet p{};
        p.data = packets.back().data();
        p.size = 1;
        p.pts = pts;
        p.duration = 1;
        p.flags = flags;
        stream.pushPacket(p);
    }

    // The next `count` pictures as (marker, timestamp) pairs.
    std::vector<std::pair<int, int64_t>> take(size_t count) {
        std::vector<std::pair<int, int64_t>> out;
        // Each poll takes at most one picture and returns it to the cache at once; on timeout the
        // result is shorter than count, which callers assert on.
        waitFor([&] {
            int64_t timestamp = 0;
            Frame* frame = stream.takeFrame(timestamp);
            if (frame != nullptr) {
                out.emplace_back(frame->data()[0], timestamp);
                cache.release(frame);
            }
            return out.size() == count;
        });
        return out;
    }

    Testing::LogCapture log;
    MallocAllocator heap;
    FrameCache cache{&heap};
    VideoDecoderStream stream{&heap, &cache};
    StreamDescription description{};
    std::vector<std::vector<uint8_t>> packets;
};

TEST_F(VideoStreamTest, PoolHoldsAboutOneSecondOfPictures) {
    ASSERT_TRUE(stream.open(&description, 0));
    // 25 pictures per second give 26 buffers, 30000/1001 give 29 and 1/5 gives 1.
    EXPECT_EQ(cache.total(), 26u);
    stream.close();
    description.rate = 30000;
    description.channels = 1001;
    ASSERT_TRUE(stream.open(&description, 0));
    EXPECT_EQ(cache.total(), 29u);
    stream.close();
    description.rate = 1;
    description.channels = 5;
    ASSERT_TRUE(stream.open(&description, 0));
    EXPECT_EQ(cache.total(), 1u);
    stream.close();
}

TEST_F(VideoStreamTest, DecodingStartsAtAKeyFrameAndAgainAfterALoss) {
    // Keeps the outer vector from reallocating during the seven pushes.
    packets.reserve(16);
    ASSERT_TRUE(stream.open(&description, 0));
    // Markers 1 and 2 come before any key frame and 5 flags a loss, so 5 and 6 wait for key frame
    // 7; only 3 and 4 decode before it.
    push(1, 8, 0);
    push(2, 9, 0);
    push(3, 10, PACKET_FLAG_KEYFRAME);
    push(4, 11, 0);
    push(5, 12, PACKET_FLAG_DISCONTINUITY);
    push(6, 13, 0);
    push(7, 20, PACKET_FLAG_KEYFRAME);
    const auto pictures = take(3);
    ASSERT_EQ(pictures.size(), 3u);
    // Times are the pts in units of 1/25 s: 10 gives 400,000,000 ns, 11 gives 440,000,000 and 20
    // gives 800,000,000.
    EXPECT_EQ(pictures[0], std::make_pair(3, int64_t{400000000}));
    EXPECT_EQ(pictures[1], std::make_pair(4, int64_t{440000000}));
    EXPECT_EQ(pictures[2], std::make_pair(7, int64_t{800000000}));
    stream.close();
}

TEST_F(VideoStreamTest, AfterASeekPicturesBeforeTheTargetAreDropped) {
    packets.reserve(16);
    ASSERT_TRUE(stream.open(&description, 0));
    // Between prepareSeek and seek no picture is handed out.
    stream.prepareSeek();
    int64_t timestamp;
    EXPECT_EQ(stream.takeFrame(timestamp), nullptr);
    // Target 1 s: pts 20 to 29 at 1/25 s span 0.8 to 1.16 s, so markers 0 to 4 fall before it and
    // marker 5 (pts 25) lands exactly on it.
    stream.seek(1000000000);
    for (int i = 0; i < 10; ++i) {
        // Only the first packet is a key frame, so decoding starts there and runs through the
        // pictures that get dropped.
        push(static_cast<uint8_t>(i), 20 + i, i == 0 ? uint32_t{PACKET_FLAG_KEYFRAME} : 0u);
    }
    const auto pictures = take(5);
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures[0], std::make_pair(5, int64_t{1000000000}));
    EXPECT_EQ(pictures[4].first, 9);
    stream.close();
}

} // namespace
