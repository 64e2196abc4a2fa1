/*
 * Checks that VorbisDecoder refuses descriptions that disagree with their headers or codec,
 * logging the expected message, and that it keeps decoding past broken packets. Each test gets a
 * fresh fixture: a log capture, a decoder on a malloc heap and the parsed two-channel 48 kHz Ogg
 * fixture, whose description() is copied and altered per case.
 */
#include <gtest/gtest.h>
#include <vector>

#include "AudioCheck.h"
#include "LogCapture.h"
#include "OggTestReader.h"
#include "decoder/codecs/audio/VorbisDecoder.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

constexpr const char* kModule = "Vorbis decoder";

class VorbisDecoderTest : public testing::Test {
protected:
    Testing::LogCapture log;
    MallocAllocator heap;
    VorbisDecoder decoder{heap};
    VeradinTest::OggTestStream stream =
        VeradinTest::readOggAudio(DECODER_FIXTURE_DIR "/vorbis-2ch-48k.ogg");
};

TEST_F(VorbisDecoderTest, ChannelCountMustMatchTheHeader) {
    StreamDescription d = stream.description();
    d.channels = 1;
    EXPECT_FALSE(decoder.open(d));
    EXPECT_TRUE(log.contains(
        "ERROR", kModule, "Channel count from header does not match channel count from stream."));
    // Closing after a failed open still logs the close message.
    decoder.close();
    EXPECT_TRUE(log.contains("INFO", kModule, "Closed Vorbis decoder."));
}

TEST_F(VorbisDecoderTest, MissingOrDamagedHeadersFail) {
    // Drops each of the three headers in turn; a fresh decoder per round keeps one failed open
    // from affecting the next, and the logged message names the index.
    for (int missing = 0; missing < 3; ++missing) {
        VorbisDecoder local(heap);
        StreamDescription d = stream.description();
        d.headers[missing] = nullptr;
        d.headerSizes[missing] = 0;
        EXPECT_FALSE(local.open(d));
        EXPECT_TRUE(log.contains(
            "ERROR", kModule, "Failed to decode header number " + std::to_string(missing) + "!"));
        local.close();
    }
    // Halves the third header so that it is present but damaged.
    std::vector<uint8_t> damaged = stream.headers[2];
    damaged.resize(damaged.size() / 2);
    StreamDescription d = stream.description();
    d.headers[2] = damaged.data();
    d.headerSizes[2] = static_cast<uint32_t>(damaged.size());
    EXPECT_FALSE(decoder.open(d));
    decoder.close();
    StreamDescription wrong = stream.description();
    wrong.codec = CODEC_OPUS;
    VorbisDecoder other(heap);
    EXPECT_FALSE(other.open(wrong));
    EXPECT_TRUE(log.contains("ERROR", kModule, "Wrong codec used to encode the stream!"));
    other.close();
}

// The samples of a packet leave during the next packet's calls; a bad
// packet is logged, consumed, and decoding goes on.
TEST_F(VorbisDecoderTest, BadPacketsAreSkipped) {
    ASSERT_TRUE(decoder.open(stream.description()));
    std::vector<VeradinTest::TestPacket> packets;
    for (size_t i = 0; i < stream.packets.size(); ++i) {
        packets.push_back(stream.packets[i]);
        if (i == 10) {
            // Two made-up packets are inserted after the eleventh real one.
            packets.push_back({{0x00, 0xff, 0x13}, -1});
            packets.push_back({{0x01, 'v', 'o'}, -1});
        }
    }
    VeradinTest::DecodedAudio out = VeradinTest::decodeAll(decoder, packets, 2);
    EXPECT_TRUE(log.contains("ERROR", kModule, "Failed to perform synthesis!"));
    // 3 s at 48 kHz: every full buffer of the good packets still arrives.
    EXPECT_EQ(out.timestamps.size(), 144000u / 4096);
    // 85333333 equals 4096 × 10^9 / 48000, truncated.
    EXPECT_EQ(out.timestamps[0], 85333333);
    decoder.close();
}

} // namespace
