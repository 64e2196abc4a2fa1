/*
 * Drives PCMDecoder, which splits the interleaved 32-bit float sample frames of a packet into the
 * per-channel arrays of a 4096-frame AudioBuffer. decode returns true once the packet is used up,
 * and false with full set when the buffer filled first; the same Packet is then offered again to
 * continue. After a buffer fills, the packet's pts holds the time just past that buffer. The
 * fixture opens one decoder and buffer per test, and ramp and packetOf build payloads whose values
 * reveal each sample's frame and channel.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "LogCapture.h"
#include "decoder/codecs/audio/PCMDecoder.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

class PCMDecoderTest : public testing::Test {
protected:
    void open(uint32_t channels, uint32_t rate = 48000) {
        StreamDescription d{};
        d.codec = CODEC_PCM;
        d.mediaType = MEDIA_AUDIO;
        d.id = 7;
        d.rate = rate;
        d.channels = channels;
        ASSERT_TRUE(decoder.open(d));
        // The buffer holds 4096 frames, which is what the fill points and timestamps in the tests
        // below assume.
        ASSERT_TRUE(buffer.allocate(channels, 4096));
    }

    // Interleaved payload whose value for frame f, channel c is f * 10 + c.
    static std::vector<float> ramp(uint32_t frames, uint32_t channels, uint32_t first = 0) {
        std::vector<float> v;
        for (uint32_t f = first; f < first + frames; ++f) {
            for (uint32_t c = 0; c < channels; ++c) {
                v.push_back(static_cast<float>(f * 10 + c));
            }
        }
        return v;
    }

    static Packet packetOf(const std::vector<float>& v) {
        Packet p{};
        // The packet points into v without copying, so v must outlive every decode call on it.
        p.data = reinterpret_cast<const uint8_t*>(v.data());
        // Four bytes per float sample.
        p.size = static_cast<uint32_t>(v.size() * 4);
        return p;
    }

    Testing::LogCapture log;
    MallocAllocator heap;
    PCMDecoder decoder{heap};
    AudioBuffer buffer{&heap};
};

TEST_F(PCMDecoderTest, MonoPacketLongerThanABufferContinuesInTheNext) {
    open(1);
    const std::vector<float> first = ramp(6000, 1);
    Packet p = packetOf(first);
    bool full = false;
    // 6000 frames overflow the 4096-frame buffer, so decode stops early and returns false to be
    // called again.
    EXPECT_FALSE(decoder.decode(p, buffer, full));
    EXPECT_TRUE(full);
    // 4096 frames at 48000 Hz is 85,333,333 ns, the time just past the first buffer.
    EXPECT_EQ(p.pts, 85333333);
    EXPECT_EQ(buffer.channel(0)[4095], 40950.0f);
    full = false;
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_FALSE(full);
    // The remaining 6000 - 4096 = 1904 frames start at index 0, so the last one, frame 5999, sits
    // at index 1903.
    EXPECT_EQ(buffer.channel(0)[1903], 59990.0f);
    const std::vector<float> second = ramp(3000, 1, 6000);
    Packet q = packetOf(second);
    EXPECT_FALSE(decoder.decode(q, buffer, full));
    EXPECT_TRUE(full);
    // The next packet continues at index 1904, where the previous one stopped.
    EXPECT_EQ(buffer.channel(0)[1904], 60000.0f);
    // The buffer now closes at 8192 frames, 170,666,667 ns.
    EXPECT_EQ(q.pts, 170666667);
}

TEST_F(PCMDecoderTest, StereoIsDeinterleavedBitForBit) {
    open(2);
    std::vector<float> v = ramp(6000, 2);
    // A NaN payload and a negative zero survive unchanged.
    const uint32_t nan = 0x7fc01234;
    // Copied bit for bit, because assigning a float could change the NaN's payload.
    std::memcpy(&v[2 * 5], &nan, 4);
    v[2 * 6 + 1] = -0.0f;
    Packet p = packetOf(v);
    bool full = false;
    EXPECT_FALSE(decoder.decode(p, buffer, full));
    ASSERT_TRUE(full);
    uint32_t bits;
    std::memcpy(&bits, &buffer.channel(0)[5], 4);
    EXPECT_EQ(bits, nan);
    EXPECT_TRUE(std::signbit(buffer.channel(1)[6]));
    EXPECT_EQ(buffer.channel(0)[4095], 40950.0f);
    EXPECT_EQ(buffer.channel(1)[4095], 40951.0f);
    full = false;
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_FALSE(full);
    EXPECT_EQ(buffer.channel(1)[1903], 59991.0f);
    // Only the 1,904 remaining frames were written.
    EXPECT_EQ(buffer.channel(0)[1904], 19040.0f);
}

TEST_F(PCMDecoderTest, EmptyPacketChangesNothing) {
    open(1);
    // Null data with size 0 must still count as used up.
    Packet p{};
    p.pts = 123;
    bool full = false;
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    std::vector<float> v = ramp(1, 1);
    Packet empty = packetOf(v);
    empty.size = 0;
    EXPECT_TRUE(decoder.decode(empty, buffer, full));
    EXPECT_FALSE(full);
    // pts is only set when a buffer fills, so 123 survives.
    EXPECT_EQ(p.pts, 123);
}

TEST_F(PCMDecoderTest, SetPositionRestartsTimestampsAndTheBuffer) {
    open(1);
    std::vector<float> v = ramp(100, 1);
    Packet p = packetOf(v);
    bool full = false;
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    // The position is in sample frames: 48000 is one second at this rate.
    decoder.setPosition(48000);
    std::vector<float> w = ramp(4096, 1, 1000);
    Packet q = packetOf(w);
    EXPECT_TRUE(decoder.decode(q, buffer, full));
    EXPECT_TRUE(full);
    // The 100 frames decoded before the seek are gone: the new packet's first frame, 1000, lands
    // at index 0.
    EXPECT_EQ(buffer.channel(0)[0], 10000.0f);
    // One second plus the 4096 frames of this buffer: 1,000,000,000 + 85,333,333.
    EXPECT_EQ(q.pts, 1085333333);
}

// A packet whose size is not a whole number of sample frames ends with its
// last whole frame instead of being offered again forever.
TEST_F(PCMDecoderTest, TrailingPartialFrameIsDroppedNotSpunOn) {
    open(2);
    std::vector<float> v = ramp(10, 2);
    Packet p = packetOf(v);
    // 10 stereo frames are 80 bytes; cutting 4 leaves 76, nine whole frames and half of the tenth.
    p.size -= 4;
    bool full = false;
    // Returning true marks the packet used up, so it is not offered again.
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_TRUE(log.contains("ERROR", "PCM decoder",
                             "Packet of 76 bytes is not a whole number of sample frames."));
    std::vector<float> w = ramp(1, 2, 50);
    Packet q = packetOf(w);
    EXPECT_TRUE(decoder.decode(q, buffer, full));
    // The nine whole frames filled indices 0..8, so the next packet's frame 50 starts at index 9.
    EXPECT_EQ(buffer.channel(0)[9], 500.0f);
}

TEST(PCMDecoderOpenTest, RefusesWrongCodecAndEmptyFormats) {
    Testing::LogCapture log;
    MallocAllocator heap;
    const struct {
        CodecId codec;
        uint32_t channels;
        uint32_t rate;
    } cases[] = {{CODEC_SPEEX, 1, 48000}, {CODEC_PCM, 0, 48000}, {CODEC_PCM, 2, 0}};
    // One case per reason to refuse: a codec other than PCM, zero channels or a zero rate.
    for (const auto& c : cases) {
        PCMDecoder decoder(heap);
        StreamDescription d{};
        d.codec = c.codec;
        d.channels = c.channels;
        d.rate = c.rate;
        EXPECT_FALSE(decoder.open(d));
        // Closing a decoder whose open failed is allowed and still logs its close message.
        decoder.close();
    }
    EXPECT_TRUE(log.contains("ERROR", "PCM decoder", "Wrong codec used to encode the stream!"));
    EXPECT_TRUE(
        log.contains("ERROR", "PCM decoder", "Invalid stream format: 0 channels at 48000 Hz."));
    EXPECT_TRUE(log.contains("INFO", "PCM decoder", "Closed PCM decoder."));
}

} // namespace
