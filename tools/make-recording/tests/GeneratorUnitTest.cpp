// Pieces of the generator whose faults the fixture checks would only show indirectly.

#include "EbmlWriter.h"
#include "PacketSequence.h"
#include "PictureGenerator.h"
#include "XiphLacing.h"

#include <gtest/gtest.h>

using namespace MakeRecording;

namespace {

// Builds `count` packets whose single data byte is the index i cut to eight bits, so a drained
// payload shows which base packet was emitted; pts is i times duration, and packet 0 is always a
// keyframe.
std::vector<Packet> fixedPackets(int count, uint32_t duration, int keyframeEvery) {
    std::vector<Packet> packets;
    for (int i = 0; i < count; ++i) {
        Packet p;
        p.data = std::make_shared<Bytes>(1, static_cast<uint8_t>(i));
        p.pts = i * duration;
        p.duration = duration;
        p.keyframe = i % keyframeEvery == 0;
        packets.push_back(p);
    }
    return packets;
}

struct Written {
    std::vector<int64_t> pts;
    std::vector<uint8_t> payload;
    std::vector<int64_t> lastKeyframe;
};

// Records each packet's pts, its first data byte and the lastKeyframe value reported while that
// packet is current, so the three vectors stay aligned by position.
Written drain(PacketSequence& seq) {
    Written w;
    for (; !seq.atEnd(); seq.advance()) {
        w.pts.push_back(seq.peek().pts);
        w.payload.push_back(seq.peek().data->at(0));
        w.lastKeyframe.push_back(seq.lastKeyframe());
    }
    return w;
}

TEST(PacketSequence, WithoutRepetitionKeepsTheTailPacketsOnce) {
    // Three packets of 10 cover 25 units plus a decoder delay of 5: all three, once.
    PacketSequence seq(fixedPackets(3, 10, 1), 25, 25, 100, 5);
    const Written w = drain(seq);
    EXPECT_EQ(w.pts, (std::vector<int64_t>{100, 110, 120}));
}

TEST(PacketSequence, RepetitionTilesTheTimeLineAndTracksKeyframes) {
    // A base of 4 packets (40 units, keyframes at 0 and 2) and a coded tail packet that must not
    // be repeated; 100 units in all, starting at 50.
    PacketSequence seq(fixedPackets(5, 10, 2), 40, 100, 50, 0);
    const Written w = drain(seq);
    // Ten packets of 10 from pts 50 fill exactly 100 units, and none of them is the fifth (tail)
    // packet, whose payload 4 never appears.
    EXPECT_EQ(w.pts, (std::vector<int64_t>{50, 60, 70, 80, 90, 100, 110, 120, 130, 140}));
    EXPECT_EQ(w.payload, (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
    // lastKeyframe repeats the pts of the latest payload-0 or payload-2 packet: 50 for payloads 0
    // and 1, then 70 for 2 and 3, and the same pattern in each repetition.
    EXPECT_EQ(w.lastKeyframe, (std::vector<int64_t>{50, 50, 70, 70, 90, 90, 110, 110, 130, 130}));
}

TEST(PacketSequence, RepetitionRunsOnForTheDecoderDelay) {
    // 80 units from a 40-unit base; a delay of 5 needs one packet of a third repetition.
    PacketSequence seq(fixedPackets(5, 10, 1), 40, 80, 0, 5);
    const Written w = drain(seq);
    // Eight packets cover 80 units; the ninth, at pts 80, starts a third pass over the base, which
    // is why its payload is 0.
    EXPECT_EQ(w.pts, (std::vector<int64_t>{0, 10, 20, 30, 40, 50, 60, 70, 80}));
    EXPECT_EQ(w.payload.back(), 0);
}

TEST(PacketSequence, VorbisDurationsFollowThePreviousBlockAcrossRepetitions) {
    std::vector<Packet> base;
    for (uint32_t block : {256u, 2048u, 256u}) {
        Packet p;
        p.data = std::make_shared<Bytes>(1, 0);
        p.vorbisBlockSize = block;
        base.push_back(p);
    }
    PacketSequence seq(base, 1000, 2000, 0, 0);
    std::vector<uint32_t> durations;
    std::vector<int64_t> pts;
    for (; !seq.atEnd(); seq.advance()) {
        durations.push_back(seq.peek().duration);
        pts.push_back(seq.peek().pts);
    }
    // First packet of the stream yields nothing; at a repetition it overlaps the last block.
    ASSERT_GE(durations.size(), 4u);
    EXPECT_EQ(durations[0], 0u);
    // Each later duration is the previous block size plus the current one, divided by four: (256 +
    // 2048) / 4 = 576.
    EXPECT_EQ(durations[1], (256u + 2048u) / 4);
    EXPECT_EQ(durations[2], (2048u + 256u) / 4);
    // Packet 3 is base packet 0 again, now preceded by base packet 2 with block 256, so it gets
    // (256 + 256) / 4 = 128 instead of zero.
    EXPECT_EQ(durations[3], (256u + 256u) / 4);
    // Each pts is the previous pts plus the previous duration, so timestamps stay continuous
    // across the repetition boundary.
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_EQ(pts[i], pts[i - 1] + durations[i - 1]);
}

TEST(EbmlWriter, SizesUseTheShortestLengthButNeverTheReservedValue) {
    struct Case {
        uint64_t size;
        Bytes encoded;
    };
    // One byte holds at most 126, because 127 would set all seven value bits, the pattern kept for
    // the unknown size; 127 therefore takes two bytes, and 16383 takes three for the same reason.
    for (const Case& c :
         {Case{0, {0x80}}, Case{126, {0xFE}}, Case{127, {0x40, 0x7F}}, Case{16382, {0x7F, 0xFE}},
          Case{16383, {0x20, 0x3F, 0xFF}},
          Case{EbmlWriter::kUnknownSize, {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}) {
        EbmlWriter w;
        w.size(c.size);
        EXPECT_EQ(w.bytes(), c.encoded) << c.size;
    }
}

TEST(EbmlWriter, MastersGetTheirSizeAndIntegersTheirShortestForm) {
    EbmlWriter w;
    // Going by the expected bytes, startMaster writes the 4-byte ID and an 8-byte size field
    // starting 0x01, and endMaster fills in 10: seven bytes of TimecodeScale element plus three of
    // ReferenceBlock.
    const size_t m = w.startMaster(0x1549A966);
    // 1000000 is 0x0F4240, so three data bytes and size byte 0x83.
    w.uint(0x2AD7B1, 1000000);
    // -40 fits one two's-complement byte, 0xD8.
    w.sint(0xFB, -40);
    w.endMaster(m);
    const Bytes expected{0x15, 0x49, 0xA9, 0x66, 0x01, 0,    0,    0, 0, 0, 0, 10, // Info, size 10
                         0x2A, 0xD7, 0xB1, 0x83, 0x0F, 0x42, 0x40,                 // TimecodeScale
                         0xFB, 0x81, 0xD8};                                        // ReferenceBlock
    EXPECT_EQ(w.bytes(), expected);
}

TEST(XiphLacing, SizesAreRunsOf255) {
    const Bytes header = XiphLacing::laceHeader({0, 255, 300, 7});
    // Each size but the last becomes 255-byte runs closed by a byte below 255: 0 is {0}, 255 is
    // {255, 0}, 300 is {255, 45}; the leading 3 is the number of sizes minus one, and the last
    // size, 7, is not written.
    EXPECT_EQ(header, (Bytes{3, 0, 255, 0, 255, 45}));
}

TEST(PictureGenerator, IndicesReadBackAtAnySize) {
    for (auto [w, h] :
         {std::pair<uint32_t, uint32_t>{160, 120}, {161, 121}, {64, 48}, {1920, 1080}}) {
        const PictureGenerator g(w, h);
        // readIndex recovers only the low 16 bits, so 0x10001 must read back as 1.
        for (int64_t index : {0, 1, 0x5A5A, 0xFFFF, 0x10001}) {
            const Picture p = g.draw(index);
            EXPECT_EQ(PictureGenerator::readIndex(p.y.data(), w, h, w), index & 0xFFFF)
                << w << "x" << h;
        }
    }
}

} // namespace
