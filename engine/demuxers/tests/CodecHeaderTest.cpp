/*
 * Unit tests of the Ogg codec-table functions: header parsers, granule conversion, keyframe tests,
 * the Vorbis-comment reader reached through comment headers, and the packet-duration calculator.
 * Helpers build header packets byte by byte. parse runs one header function on a fresh OggStream
 * and StreamDescription and keeps both, so each check reads the fields that function set. The
 * duration tests fill a description's header slots by hand and call setUpDurationCalculator before
 * packetDuration.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demuxers/PacketDurationCalculator.h"
#include "demuxers/ogg/OggCodecInfo.h"
#include "demuxers/ogg/OggParse.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

MallocAllocator heap;

using Bytes = std::vector<uint8_t>;

void putLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void putBE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

// The packet points into bytes, which must outlive it.
ogg_packet packetOf(Bytes& bytes, int64_t number) {
    ogg_packet p{};
    p.packet = bytes.data();
    p.bytes = static_cast<long>(bytes.size());
    p.packetno = number;
    return p;
}

struct Parsed {
    OggStream stream;
    StreamDescription description;
    bool accepted;
};

// bytes is taken by value, so the packet stays valid through the call; number 0 selects the
// identification header, 1 the comment header.
Parsed parse(OggCodecInfo::HeaderFunction function, Bytes bytes, uint32_t id, int64_t number = 0) {
    Parsed r{};
    r.description.id = id;
    ogg_packet p = packetOf(bytes, number);
    r.accepted = function(r.stream, r.description, p, heap);
    return r;
}

// An 80-byte Speex header, the least the parser accepts: rate 16000 at 36, mode 1 at 40, channels
// at 48, frame size 320 at 56, one frame per packet at 64 and the extra-header count at 68.
Bytes speexHeader(uint32_t channels, uint32_t extraHeaders) {
    Bytes b(80, 0);
    std::memcpy(b.data(), "Speex   ", 8);
    putLE32(b, 36, 16000);
    putLE32(b, 40, 1);
    putLE32(b, 48, channels);
    putLE32(b, 56, 320);
    putLE32(b, 64, 1);
    putLE32(b, 68, extraHeaders);
    return b;
}

// A 28-byte PCM header with a big-endian format at 12 and rate at 16, and the sample bits at 20.
Bytes pcmHeader(uint32_t format, uint8_t bits) {
    Bytes b(28, 0);
    std::memcpy(b.data(), "PCM     ", 8);
    putBE32(b, 12, format);
    putBE32(b, 16, 16000);
    b[20] = bits;
    b[21] = 2;
    return b;
}

// Builds a comment packet: the optional codec prefix, then the little-endian vendor length and
// vendor, the comment count, and each comment's length and bytes.
Bytes comment(const std::vector<std::string>& comments, const std::string& prefix = "") {
    Bytes b(prefix.begin(), prefix.end());
    auto add32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    const std::string vendor = "test vendor";
    add32(static_cast<uint32_t>(vendor.size()));
    b.insert(b.end(), vendor.begin(), vendor.end());
    add32(static_cast<uint32_t>(comments.size()));
    for (const auto& c : comments) {
        add32(static_cast<uint32_t>(c.size()));
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

} // namespace

TEST(CodecHeaderTest, SpeexCourtroomFramingOnlyOnSerialOne) {
    // Stream id 1 with one channel and one extra header reports 13 channels; changing any one of
    // those three keeps the header's own count.
    const Parsed courtroom = parse(parseSpeexHeader, speexHeader(1, 1), 1);
    ASSERT_TRUE(courtroom.accepted);
    EXPECT_EQ(courtroom.description.codec, CODEC_SPEEX);
    EXPECT_EQ(courtroom.description.mediaType, MEDIA_AUDIO);
    EXPECT_EQ(courtroom.description.channels, 13u);
    EXPECT_EQ(courtroom.description.rate, 16000u);
    EXPECT_EQ(parse(parseSpeexHeader, speexHeader(1, 1), 2).description.channels, 1u);
    EXPECT_EQ(parse(parseSpeexHeader, speexHeader(1, 0), 1).description.channels, 1u);
    EXPECT_EQ(parse(parseSpeexHeader, speexHeader(2, 1), 1).description.channels, 2u);
    // 79 bytes is one short of the 80 the parser needs.
    EXPECT_FALSE(parse(parseSpeexHeader, Bytes(79, 0), 1).accepted);
}

TEST(CodecHeaderTest, IdentificationHeadersOutOfRangeAreRejected) {
    struct Case {
        const char* what;
        OggCodecInfo::HeaderFunction function;
        Bytes bytes;
    };
    Bytes vp8(26, 0);
    std::memcpy(vp8.data(), "OVP80\x01\x01\x00", 8);
    Bytes vp8WrongType = vp8;
    vp8WrongType[5] = 2;
    Bytes vp8WrongVersion = vp8;
    vp8WrongVersion[6] = 2;
    Bytes vp8Long = vp8;
    vp8Long.push_back(0);
    Bytes vp9AsVp8 = vp8;
    vp9AsVp8[3] = '9';
    // The 13-byte Dirac parse info alone, with no sequence header after it.
    Bytes dirac = {'B', 'B', 'C', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Four version numbers of value 0 (one bit each), then base format 31.
    Bytes diracBadFormat = dirac;
    diracBadFormat.insert(diracBadFormat.end(), {0xF0, 0x00, 0x01, 0x00});
    const Case cases[] = {
        {"16-bit PCM", parsePcmHeader, pcmHeader(0x02, 16)},
        {"PCM of 24 significant bits", parsePcmHeader, pcmHeader(0x20, 24)},
        {"PCM header too long", parsePcmHeader, Bytes(29, 0)},
        {"short Vorbis", parseVorbisHeader, Bytes(29, 0)},
        {"short Opus", parseOpusHeader, Bytes(18, 0)},
        {"short Theora", parseTheoraHeader, Bytes(41, 0)},
        {"VP8 header type 2", parseVp8Header, vp8WrongType},
        {"VP8 version 2.0", parseVp8Header, vp8WrongVersion},
        {"VP8 header of 27 bytes", parseVp8Header, vp8Long},
        {"VP9 read as VP8", parseVp8Header, vp9AsVp8},
        {"Dirac without sequence header", parseDiracHeader, dirac},
        {"Dirac base format 31", parseDiracHeader, diracBadFormat},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse(c.function, c.bytes, 1).accepted) << c.what;
    }
    // The unchanged VP8 header and 32-bit PCM pass, so the rejections above come from the altered
    // fields.
    EXPECT_TRUE(parse(parseVp8Header, vp8, 1).accepted);
    EXPECT_TRUE(parse(parsePcmHeader, pcmHeader(0x20, 32), 1).accepted);
}

TEST(CodecHeaderTest, TheoraPictureRegionAndGranules) {
    Bytes b(42, 0);
    std::memcpy(b.data(), "\x80theora\x03\x02\x01", 10);
    b[10] = 0;
    b[11] = 120; // 1920 / 16
    b[12] = 0;
    b[13] = 68;        // 1080 / 16 rounded up: the coded frame is 1920x1088
    b[15] = 1920 >> 8; // the picture region: 1920x1080
    b[16] = 1920 & 0xFF;
    b[18] = 1080 >> 8;
    b[19] = 1080 & 0xFF;
    putBE32(b, 22, 25);
    putBE32(b, 26, 1);
    b[40] = 0x01; // granule shift (1 << 3) | (0xC0 >> 5)
    b[41] = 0xC0;
    // Version 3.2.1 is above 3.2.0, so frameOffset is 1; the description takes the 1920x1080
    // picture region, not the coded 1920x1088 frame.
    const Parsed p = parse(parseTheoraHeader, b, 100);
    ASSERT_TRUE(p.accepted);
    EXPECT_EQ(p.description.width, 1920);
    EXPECT_EQ(p.description.height, 1080);
    EXPECT_EQ(p.description.rate, 25u);
    EXPECT_EQ(p.description.channels, 1u);
    EXPECT_EQ(p.stream.granuleShift, 14u);
    EXPECT_EQ(p.stream.frameOffset, 1u);

    OggStream s = p.stream;
    // A smaller shift keeps the numbers short: (10 << 6) | 3 is keyframe 10 plus 3 frames, 13, and
    // less frameOffset 1 that gives 12.
    s.granuleShift = 6;
    bool keyframe = false;
    int64_t dts = 0;
    EXPECT_EQ(theoraGranule(s, (int64_t{10} << 6) | 3, &dts, &keyframe), 12);
    EXPECT_EQ(dts, 12);
    EXPECT_FALSE(keyframe);
    // With no frames past the keyframe the granule gives 10 - 1 = 9 and marks a keyframe; a null
    // dts pointer is accepted.
    EXPECT_EQ(theoraGranule(s, int64_t{10} << 6, nullptr, &keyframe), 9);
    EXPECT_TRUE(keyframe);
    // The first byte decides: 0x00 is a keyframe, 0x40 (second bit set) is not, and an empty
    // packet never is.
    EXPECT_TRUE(isTheoraKeyframe(reinterpret_cast<const uint8_t*>("\x00"), 1));
    EXPECT_FALSE(isTheoraKeyframe(reinterpret_cast<const uint8_t*>("\x40"), 1));
    EXPECT_FALSE(isTheoraKeyframe(nullptr, 0));
}

TEST(CodecHeaderTest, DiracCustomSizeAndFrameRate) {
    // Parse info, then: four zeros (1 bit each), base format 0 ("1"),
    // custom size 320 x 200, no custom chroma or scan, custom rate index 3.
    std::string bits = "1111"
                       "1"
                       "1";
    auto number = [&](uint32_t v) {
        // Interleaved exp-Golomb: the bits of v + 1 after its leading one,
        // each after a 0, then a 1.
        const uint32_t x = v + 1;
        int top = 31;
        while ((x >> top & 1) == 0) {
            --top;
        }
        for (int i = top - 1; i >= 0; --i) {
            bits += '0';
            bits += (x >> i & 1) ? '1' : '0';
        }
        bits += '1';
    };
    // For example, number(3): x = 4 = 100b and top is 2, so the two bits after the leading one,
    // each after a 0, give 0000, and then 1 gives 00001.
    number(320);
    number(200);
    bits += "0"
            "0"
            "1";
    number(3);
    Bytes b = {'B', 'B', 'C', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Pads with zeros so the string packs into whole bytes, most significant bit first.
    while (bits.size() % 8 != 0) {
        bits += '0';
    }
    for (size_t i = 0; i < bits.size(); i += 8) {
        b.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    }
    const Parsed p = parse(parseDiracHeader, b, 100);
    ASSERT_TRUE(p.accepted);
    EXPECT_EQ(p.description.codec, CODEC_DIRAC);
    EXPECT_EQ(p.description.width, 320);
    EXPECT_EQ(p.description.height, 200);
    EXPECT_EQ(p.description.rate, 25u);
    EXPECT_EQ(p.description.channels, 1u);
    EXPECT_EQ(p.stream.granuleShift, 22u);
}

TEST(CodecHeaderTest, CommentsBecomeTagsOrAreDropped) {
    Parsed p{};
    p.description.id = 1;
    // The OpusTags prefix is eight bytes; packet number 1 makes the function read it as the
    // comment header.
    Bytes good = comment({"CODE0=Judge", "NAME0=Sędzia", "EMPTY="}, std::string("OpusTags"));
    ogg_packet packet = packetOf(good, 1);
    ASSERT_TRUE(parseOpusHeader(p.stream, p.description, packet, heap));
    ASSERT_NE(p.description.tags, nullptr);
    const TagList& tags = *p.description.tags;
    EXPECT_STREQ(tags.vendor, "test vendor");
    ASSERT_EQ(tags.count, 3u);
    EXPECT_STREQ(tags.entries[0].name, "CODE0");
    EXPECT_STREQ(tags.entries[0].value, "Judge");
    // Lengths count bytes, so this UTF-8 value is longer than its six characters.
    EXPECT_EQ(tags.entries[1].valueLength, std::strlen("Sędzia"));
    EXPECT_STREQ(tags.entries[2].value, "");
    p.description.release(heap, true);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes truncated = comment({"CODE0=Judge"});
    // Dropping the last byte makes the one comment run past the end.
    truncated.pop_back();
    Bytes hugeVendor = comment({});
    // A vendor length near 2^32 must fail the remaining-bytes check rather than wrap.
    putLE32(hugeVendor, 0, 0xFFFFFFF0u);
    const Case damaged[] = {
        {"comment without =", comment({"CODE0=Judge", "TITLE"})},
        {"comment of length 0", comment({"CODE0=Judge", ""})},
        {"truncated comment", truncated},
        {"vendor length past the end", hugeVendor},
        {"shorter than its prefix", Bytes(3, 0)},
    };
    for (const Case& c : damaged) {
        Parsed d{};
        Bytes bytes = c.bytes;
        ogg_packet dp = packetOf(bytes, 1);
        // Damage never rejects the stream: the header is accepted with no tags.
        EXPECT_TRUE(parseSpeexHeader(d.stream, d.description, dp, heap)) << c.what;
        EXPECT_EQ(d.description.tags, nullptr) << c.what;
    }
}

TEST(CodecHeaderTest, OpusPacketDurations) {
    StreamDescription d{};
    d.codec = CODEC_OPUS;
    PacketDurationCalculator calculator;
    ASSERT_TRUE(setUpDurationCalculator(calculator, d));
    struct Case {
        Bytes packet;
        uint32_t duration;
    };
    // Durations are samples at 48 kHz from the TOC byte: the top five bits choose the frame size
    // and the low two the frame count (0 one frame, 1 and 2 two frames, 3 a count byte). 0xFF 0x03
    // is three 20 ms frames, 2880; 0x1B 0x03 is three 60 ms frames, 180 ms, over the 120 ms limit,
    // so 0. Code 3 without its count byte, or no byte at all, also gives 0.
    const Case cases[] = {
        {{0xFF, 0x03}, 2880}, {{0x1B, 0x03}, 0}, {{0x00}, 480}, {{0x18}, 2880}, {{0x61}, 960},
        {{0x78}, 960},        {{0xFA}, 1920},    {{0xFF}, 0},   {{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            packetDuration(calculator, c.packet.data(), static_cast<uint32_t>(c.packet.size())),
            c.duration)
            << "TOC " << (c.packet.empty() ? -1 : c.packet[0]);
    }
}

TEST(CodecHeaderTest, VorbisDurationsFollowTheBlockSizesOfTheModes) {
    // Byte 28 holds both block-size exponents: low nibble 8 gives 256, high nibble 11 gives 2048.
    Bytes identification(30, 0);
    std::memcpy(identification.data(), "\x01vorbis", 7);
    identification[28] = 0xB8; // short 256, long 2048
    // Setup header: packet type, "vorbis", one byte of other data, then the
    // 6-bit mode count - 1, two modes (block flags 0 and 1) and the framing
    // bit, packed least significant bit first.
    std::vector<int> bits;
    for (int i = 0; i < 8; ++i) {
        bits.push_back(1);
    }
    for (int i = 0; i < 6; ++i) {
        bits.push_back(i == 0 ? 1 : 0);
    }
    for (int flag : {0, 1}) {
        bits.push_back(flag);
        for (int i = 0; i < 40; ++i) {
            bits.push_back(0);
        }
    }
    bits.push_back(1);
    Bytes setup = {0x05, 'v', 'o', 'r', 'b', 'i', 's'};
    setup.resize(7 + (bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        setup[7 + i / 8] |= static_cast<uint8_t>(bits[i] << (i % 8));
    }
    StreamDescription d{};
    d.codec = CODEC_VORBIS;
    d.headers[0] = identification.data();
    d.headerSizes[0] = static_cast<uint32_t>(identification.size());
    d.headers[2] = setup.data();
    d.headerSizes[2] = static_cast<uint32_t>(setup.size());
    PacketDurationCalculator calculator;
    ASSERT_TRUE(setUpDurationCalculator(calculator, d));
    EXPECT_EQ(calculator.modeCount, 2u);
    // Bit 0 clear marks an audio packet; with two modes the next bit is the mode number, so 0x02
    // selects mode 1 with long blocks.
    const uint8_t mode0 = 0x00;
    const uint8_t mode1 = 0x02;
    const uint8_t header = 0x01;
    // A duration is a quarter of the previous and current block sizes summed, so it depends on the
    // packet before; the first packet counts as following its own size. Short after short gives
    // 128, long after short gives 256/4 + 2048/4 = 576, and long after long gives 1024.
    EXPECT_EQ(packetDuration(calculator, &mode0, 1), (256u + 256u) / 4);
    EXPECT_EQ(packetDuration(calculator, &mode1, 1), 576u);
    EXPECT_EQ(packetDuration(calculator, &mode1, 1), (2048u + 2048u) / 4);
    // Bit 0 set marks a header packet, which has no duration.
    EXPECT_EQ(packetDuration(calculator, &header, 1), 0u);

    // Packet type 3 is not a setup header, so set-up fails.
    setup[0] = 0x03;
    EXPECT_FALSE(setUpDurationCalculator(calculator, d));
}

TEST(CodecHeaderTest, SpeexAndPcmDurationsNeedValidHeaders) {
    Bytes speex = speexHeader(1, 0);
    StreamDescription d{};
    d.codec = CODEC_SPEEX;
    d.headers[0] = speex.data();
    d.headerSizes[0] = 80;
    PacketDurationCalculator calculator;
    ASSERT_TRUE(setUpDurationCalculator(calculator, d));
    EXPECT_EQ(calculator.lookahead, 143u);
    // Every Speex packet lasts frame size 320 times one frame per packet, whatever its bytes.
    EXPECT_EQ(packetDuration(calculator, nullptr, 0), 320u);
    // Mode 3 at offset 40 is refused, as is a header one byte short.
    putLE32(speex, 40, 3);
    EXPECT_FALSE(setUpDurationCalculator(calculator, d));
    d.headerSizes[0] = 79;
    EXPECT_FALSE(setUpDurationCalculator(calculator, d));

    StreamDescription pcm{};
    pcm.codec = CODEC_PCM;
    // PCM set-up fails without a channel count.
    EXPECT_FALSE(setUpDurationCalculator(calculator, pcm));
    pcm.channels = 2;
    ASSERT_TRUE(setUpDurationCalculator(calculator, pcm));
    // 800 bytes over two channels give 100 samples per channel.
    EXPECT_EQ(packetDuration(calculator, nullptr, 800), 100u);
}
