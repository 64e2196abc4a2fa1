/*
 * Tests SpeexDecoder with input built by libspeex itself: speexHeader makes the stream header and
 * FrameEncoder encodes narrowband frames of a sine tone. For several channels, framed puts each
 * channel's frame behind a 4-byte little-endian length, the layout the decoder splits into its
 * channels. The header tests corrupt one field at a time and check the logged error, while
 * CountingAllocator caps the number of allocations and reports how many are live, so failed opens
 * and close can be checked for leaks. The framing fixture opens the decoder at 8000 Hz with a
 * 4096-frame buffer.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <speex/speex.h>
#include <speex/speex_header.h>
#include <vector>

#include "AudioCheck.h"
#include "CountingAllocator.h"
#include "LogCapture.h"
#include "decoder/codecs/audio/SpeexDecoder.h"

using namespace Veradin;

namespace {

constexpr const char* kModule = "Speex decoder";

std::vector<uint8_t> speexHeader(int rate, int modeId, int channels) {
    SpeexHeader header;
    speex_init_header(&header, rate, channels, speex_lib_get_mode(modeId));
    // One frame per packet, so every single-channel packet below is exactly one encoded frame.
    header.frames_per_packet = 1;
    int size = 0;
    char* bytes = speex_header_to_packet(&header, &size);
    // The bytes are copied out before speex_header_free releases the library's buffer.
    std::vector<uint8_t> out(bytes, bytes + size);
    speex_header_free(bytes);
    return out;
}

// Writes value little-endian over the four bytes at at; the vector must already hold them.
void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        v[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

StreamDescription describe(std::vector<uint8_t>& header, uint32_t channels, uint32_t rate) {
    StreamDescription d{};
    d.codec = CODEC_SPEEX;
    d.mediaType = MEDIA_AUDIO;
    d.id = 1;
    // An empty header is passed as a null pointer with size 0.
    d.headers[0] = header.empty() ? nullptr : header.data();
    d.headerSizes[0] = static_cast<uint32_t>(header.size());
    d.rate = rate;
    d.channels = channels;
    return d;
}

// Narrowband frames (160 samples) of a tone per channel, in 16-bit scale.
class FrameEncoder {
public:
    FrameEncoder() {
        state_ = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
        speex_bits_init(&bits_);
    }
    ~FrameEncoder() {
        speex_encoder_destroy(state_);
        speex_bits_destroy(&bits_);
    }
    std::vector<uint8_t> frame(double frequency, double amplitude, int index) {
        float pcm[160];
        for (int i = 0; i < 160; ++i) {
            // index * 160 continues the sine from frame to frame, so consecutive frames join
            // without a phase jump.
            pcm[i] = static_cast<float>(amplitude *
                                        std::sin(2 * M_PI * frequency * (index * 160 + i) / 8000));
        }
        speex_bits_reset(&bits_);
        speex_encode(state_, pcm, &bits_);
        speex_bits_insert_terminator(&bits_);
        std::vector<uint8_t> out(2000);
        // The 2000-byte vector is cut to the bytes actually written.
        out.resize(speex_bits_write(&bits_, reinterpret_cast<char*>(out.data()), 2000));
        return out;
    }

private:
    void* state_;
    SpeexBits bits_;
};

// Each frame is preceded by its size as a 4-byte little-endian count.
std::vector<uint8_t> framed(const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t> out;
    for (const auto& f : frames) {
        std::vector<uint8_t> count(4);
        putLe32(count, 0, static_cast<uint32_t>(f.size()));
        out.insert(out.end(), count.begin(), count.end());
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST(SpeexDecoderTest, HeaderChecksInOrder) {
    const std::vector<uint8_t> good = speexHeader(8000, SPEEX_MODEID_NB, 1);
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> h = good;
        putLe32(h, at, value);
        return h;
    };
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 's';
    const struct {
        const char* what;
        std::vector<uint8_t> header;
        uint32_t channels;
        uint32_t rate;
        const char* error;
    } cases[] = {
        {"good", good, 1, 8000, nullptr},
        {"empty", {}, 1, 8000, "Empty header!"},
        {"79 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1), 1, 8000,
         "Invalid header size!"},
        {"magic", badMagic, 1, 8000, "Wrong header!"},
        {"rate", good, 1, 16000,
         "Rate read from Speex header is different than read from the stream!"},
        {"zero rate", with(36, 0), 1, 0, "Invalid stream format: 1 channels at 0 Hz."},
        {"no channels", good, 0, 8000, "Invalid stream format: 0 channels at 8000 Hz."},
        {"mode 3", with(40, 3), 1, 8000, "Unsupported mode!"},
        {"bitstream", with(44, 99), 1, 8000, "Incompatible bitstream versions!"},
        {"frame size", with(56, 320), 1, 8000,
         "Decoder frame size does not mach frame size of the encoded stream."},
    };
    for (const auto& c : cases) {
        Testing::LogCapture log;
        // A budget of 100 allocations is more than open needs, so only the header decides the
        // result.
        Testing::CountingAllocator allocator(100);
        SpeexDecoder decoder(allocator);
        std::vector<uint8_t> header = c.header;
        EXPECT_EQ(decoder.open(describe(header, c.channels, c.rate)), c.error == nullptr) << c.what;
        if (c.error != nullptr) {
            EXPECT_TRUE(log.contains("ERROR", kModule, c.error)) << c.what;
        } else {
            EXPECT_TRUE(log.contains("INFO", kModule,
                                     "Successfully initialized Speex decoder for track 1."));
        }
        decoder.close();
        EXPECT_TRUE(log.contains("INFO", kModule, "Closed Speex decoder.")) << c.what;
        // Every allocation made by open must be released by close, whether open succeeded or not.
        EXPECT_EQ(allocator.live(), 0) << c.what;
    }
}

// Each internal allocation in turn is refused: open fails and nothing leaks,
// until there is enough memory for all of them (two arrays and the sample
// buffer; stereo adds the intensity-stereo frame).
TEST(SpeexDecoderTest, EveryFailedAllocationFailsOpenWithoutLeaks) {
    std::vector<uint8_t> header = speexHeader(8000, SPEEX_MODEID_NB, 1);
    for (uint32_t channels : {1u, 2u, 13u}) {
        // Mono and 13 channels need three allocations; stereo needs a fourth for intensity stereo.
        const int needed = channels == 2 ? 4 : 3;
        for (int budget = 0; budget <= needed; ++budget) {
            Testing::LogCapture log;
            Testing::CountingAllocator allocator(budget);
            SpeexDecoder decoder(allocator);
            // Open succeeds only at the full budget; every smaller budget refuses one allocation
            // in turn.
            EXPECT_EQ(decoder.open(describe(header, channels, 8000)), budget == needed);
            decoder.close();
            EXPECT_EQ(allocator.live(), 0);
        }
    }
}

class SpeexFramingTest : public testing::Test {
protected:
    void open(uint32_t channels) {
        ASSERT_TRUE(decoder.open(describe(header, channels, 8000)));
        ASSERT_TRUE(buffer.allocate(channels, 4096));
    }

    Testing::LogCapture log;
    Testing::CountingAllocator allocator{100};
    std::vector<uint8_t> header = speexHeader(8000, SPEEX_MODEID_NB, 1);
    SpeexDecoder decoder{allocator};
    AudioBuffer buffer{&allocator};
    FrameEncoder encoder;
};

// Three channels of different tones through 26 packets (one full buffer):
// each channel carries its own tone, scaled into -1..1.
TEST_F(SpeexFramingTest, EachChannelDecodesItsOwnFrame) {
    open(3);
    const double tones[] = {500, 1000, 2000};
    FrameEncoder encoders[3];
    std::vector<VeradinTest::TestPacket> packets;
    for (int i = 0; i < 26; ++i) {
        std::vector<std::vector<uint8_t>> frames;
        for (int k = 0; k < 3; ++k) {
            // Each channel has its own encoder, so each tone's frames continue its own encoding
            // state.
            frames.push_back(encoders[k].frame(tones[k], 0.3 * 32767, i));
        }
        packets.push_back({framed(frames), -1});
    }
    VeradinTest::DecodedAudio out = VeradinTest::decodeAll(decoder, packets, 3);
    // 26 packets of 160 samples make 4160, enough to fill exactly one 4096-sample buffer.
    ASSERT_EQ(out.timestamps.size(), 1u);
    // 4096 samples at 8000 Hz is 512,000,000 ns.
    EXPECT_EQ(out.timestamps[0], 512000000);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(VeradinTest::toneShare(out.channels[k], 1024, 2048, tones[k], 8000), 0.9) << k;
        const float peak = *std::max_element(out.channels[k].begin(), out.channels[k].end());
        // The 16-bit amplitude 0.3 * 32767 comes out near 0.3, allowing for codec loss.
        EXPECT_NEAR(peak, 0.3, 0.06) << k;
    }
    EXPECT_EQ(log.count("ERROR"), 0u);
}

TEST_F(SpeexFramingTest, CountPastTheEndIsRefusedWithoutOutput) {
    open(3);
    std::vector<uint8_t> frame = encoder.frame(500, 1000, 0);
    std::vector<uint8_t> packet = framed({frame, frame, frame});
    // The third count sits after two count-and-frame pairs; it claims 4 bytes more than remain.
    putLe32(packet, 2 * (4 + frame.size()), static_cast<uint32_t>(frame.size()) + 4);
    Packet p{};
    p.data = packet.data();
    p.size = static_cast<uint32_t>(packet.size());
    bool full = false;
    // The refused packet still counts as used up, so it is not offered again.
    EXPECT_TRUE(decoder.decode(p, buffer, full));
    EXPECT_TRUE(log.contains("ERROR", kModule, "Invalid speex multichannel packet!"));
    // Nothing is pending: a good packet decodes next, from sample 0.
    std::vector<uint8_t> good = framed({frame, frame, frame});
    Packet q{};
    q.data = good.data();
    q.size = static_cast<uint32_t>(good.size());
    // The same good packet is offered until decode returns true.
    EXPECT_FALSE(decoder.decode(q, buffer, full));
    EXPECT_TRUE(decoder.decode(q, buffer, full));
    EXPECT_NE(buffer.channel(2)[100], 0.0f);
    // Only one 160-sample frame was written, from index 0, so nothing of the refused packet was
    // left behind.
    EXPECT_EQ(buffer.channel(2)[160], 0.0f);
}

TEST_F(SpeexFramingTest, TruncatedAndHostilePacketsNeverReadPastTheEnd) {
    open(13);
    std::vector<uint8_t> frame = encoder.frame(500, 1000, 0);
    const std::vector<uint8_t> whole = framed(std::vector<std::vector<uint8_t>>(13, frame));
    // Cuts every 7 bytes from 1 onward, landing inside counts as well as inside frames.
    for (size_t cut = 1; cut < whole.size(); cut += 7) {
        // An exact-size heap copy lets the address sanitizer see any overread.
        std::vector<uint8_t> truncated(whole.begin(), whole.begin() + cut);
        Packet p{};
        p.data = truncated.data();
        p.size = static_cast<uint32_t>(truncated.size());
        bool full = false;
        // Every cut packet must be used up rather than offered again forever.
        EXPECT_TRUE(decoder.decode(p, buffer, full)) << cut;
    }
    // A count of 0xFFFFFFFF claims far more bytes than the 4 that follow it.
    std::vector<uint8_t> huge(8, 0xff);
    Packet p{};
    p.data = huge.data();
    p.size = 8;
    bool full = false;
    EXPECT_TRUE(decoder.decode(p, buffer, full));
}

TEST_F(SpeexFramingTest, LoudFramesAreClampedIntoMinusOneToOne) {
    open(1);
    std::vector<VeradinTest::TestPacket> packets;
    for (int i = 0; i < 26; ++i) {
        // Amplitude 60000 is beyond the 16-bit range, so the decoded samples run past full scale.
        packets.push_back({encoder.frame(300, 60000, i), -1});
    }
    VeradinTest::DecodedAudio out = VeradinTest::decodeAll(decoder, packets, 1);
    ASSERT_EQ(out.timestamps.size(), 1u);
    const auto [low, high] = std::minmax_element(out.channels[0].begin(), out.channels[0].end());
    // The peaks must land exactly on plus and minus one.
    EXPECT_EQ(*high, 1.0f);
    EXPECT_EQ(*low, -1.0f);
}

TEST_F(SpeexFramingTest, SetPositionDropsPendingSamples) {
    open(1);
    std::vector<uint8_t> frame = encoder.frame(500, 1000, 0);
    Packet p{};
    p.data = frame.data();
    p.size = static_cast<uint32_t>(frame.size());
    bool full = false;
    // One 160-sample frame leaves the buffer part full, so decode returns false.
    EXPECT_FALSE(decoder.decode(p, buffer, full));
    // 8000 samples is one second at this rate.
    decoder.setPosition(8000);
    std::vector<VeradinTest::TestPacket> packets(26, {frame, -1});
    VeradinTest::DecodedAudio out = VeradinTest::decodeAll(decoder, packets, 1);
    ASSERT_EQ(out.timestamps.size(), 1u);
    // One second plus 4096 samples, 0.512 s, gives 1,512,000,000 ns.
    EXPECT_EQ(out.timestamps[0], 1512000000);
}

} // namespace
