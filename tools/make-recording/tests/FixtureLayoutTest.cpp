// The layouts that make each fixture what its name says, checked byte by byte where ffmpeg
// either cannot see them (a dropped page, chaining, Matroska element order) or does not read
// the mapping at all (the courtroom Speex framing, VP9 and PCM in Ogg, Dirac granules).

#include "EbmlReader.h"
#include "OggPacketReader.h"
#include "OggPageScanner.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The fixture directory comes from the VERADIN_FIXTURE_DIR macro set at build time.
const std::string kDir = VERADIN_FIXTURE_DIR;

// Little-endian 32-bit read with bounds-checked access, used for Vorbis-comment, Speex and Opus
// fields.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | (uint32_t{b.at(at + 1)} << 8) | (uint32_t{b.at(at + 2)} << 16) |
           (uint32_t{b.at(at + 3)} << 24);
}

// Big-endian read of n bytes, with n at most four, used for the VP8-mapping, Dirac and PCM header
// fields.
uint32_t be(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b.at(at + i);
    return v;
}

// Keeps one logical stream's pages, in file order.
std::vector<OggPageInfo> pagesOf(const std::vector<OggPageInfo>& pages, uint32_t serial) {
    std::vector<OggPageInfo> out;
    for (const auto& p : pages)
        if (p.serial == serial)
            out.push_back(p);
    return out;
}

// Comment entries "NAME=value" of a Vorbis-comment payload after `prefix` bytes.
std::map<std::string, std::string> comments(const std::vector<uint8_t>& packet, size_t prefix) {
    std::map<std::string, std::string> out;
    size_t pos = prefix;
    // Skips the vendor string, which is a four-byte length plus that many bytes.
    pos += 4 + le32(packet, pos);
    const uint32_t count = le32(packet, pos);
    pos += 4;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = le32(packet, pos);
        const std::string entry(packet.begin() + static_cast<long>(pos + 4),
                                packet.begin() + static_cast<long>(pos + 4 + n));
        // An entry without '=' maps to itself, because find returns npos and npos + 1 wraps to 0.
        // A repeated name keeps its last value.
        out[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
        pos += 4 + n;
    }
    return out;
}

// Each file's first page must be a BOS page with the expected serial. The 80-byte Speex header
// must claim 16 kHz wideband with one channel, one frame per packet and one extra header, read at
// offsets 36, 40, 48, 64 and 68.
TEST(OggFixture, CourtroomSpeexClaimsOneChannelAndFramesThirteen) {
    for (const auto& [file, serial] : std::map<std::string, uint32_t>{
             {"speex-courtroom-13ch.ogg", 1}, {"speex-courtroom-13ch-serial2.ogg", 2}}) {
        SCOPED_TRACE(file);
        const auto pages = OggPageScanner::scan(kDir + "/" + file);
        ASSERT_TRUE(pages.at(0).bos());
        EXPECT_EQ(pages[0].serial, serial);
        const auto packets = OggPacketReader::read(kDir + "/" + file, "Speex   ");
        const auto& h = packets.at(0).data;
        ASSERT_EQ(h.size(), 80u);
        EXPECT_EQ(le32(h, 36), 16000u); // rate
        EXPECT_EQ(le32(h, 40), 1u);     // wideband
        EXPECT_EQ(le32(h, 48), 1u);     // channels in the header
        EXPECT_EQ(le32(h, 64), 1u);     // frames per packet
        EXPECT_EQ(le32(h, 68), 1u);     // extra headers
        const auto tags = comments(packets.at(1).data, 0);
        EXPECT_EQ(tags.at("CODE12"), "SALA");
        EXPECT_EQ(tags.at("NAME0"), "Sędzia");
        // The extra header and every data packet: exactly 13 counted frames.
        ASSERT_GT(packets.size(), 50u);
        // Walks 13 length-prefixed chunks from the packet start. The ASSERT stops the test if a
        // length prefix would run past the packet, and the final EXPECT catches bytes left over
        // after the thirteenth chunk.
        for (size_t i = 2; i < packets.size(); ++i) {
            const auto& d = packets[i].data;
            size_t pos = 0;
            for (int k = 0; k < 13; ++k) {
                ASSERT_LE(pos + 4, d.size());
                const uint32_t n = le32(d, pos);
                EXPECT_GT(n, 0u);
                pos += 4 + n;
            }
            EXPECT_EQ(pos, d.size()) << "packet " << i;
        }
        // Granules count samples without the 143-sample look-ahead of wideband Speex.
        EXPECT_EQ(packets.back().granule, 32000);
    }
}

TEST(OggFixture, RepeatedSegmentsKeepGranulesRising) {
    // Ten minutes made of a 4-second segment: granules rise steadily to the full length.
    const auto audio = pagesOf(OggPageScanner::scan(kDir + "/speex-courtroom-13ch-10min.ogg"), 1);
    // Pages with a granule of 0 or below carry headers or end no packet, so they are skipped.
    int64_t previous = 0;
    size_t dataPages = 0;
    for (const auto& p : audio) {
        if (p.granule <= 0)
            continue;
        EXPECT_GT(p.granule, previous);
        // A step may be at most half a second of 16 kHz samples plus one 320-sample frame, that is
        // 8000 + 320 = 8320.
        EXPECT_LE(p.granule - previous, 16000 / 2 + 320) << "no jump beyond one page";
        previous = p.granule;
        ++dataPages;
    }
    // 600 seconds at 16000 Hz makes a last granule of 9,600,000.
    EXPECT_EQ(previous, 600 * 16000);
    // More than 1000 data pages shows the ten minutes are spread over many pages rather than a few
    // large jumps.
    EXPECT_GT(dataPages, 1000u);
}

// Sequence numbers of stream 1 must never fall or repeat, and the gaps must add up to one, so
// exactly one sequence number is missing.
TEST(OggFixture, LostPageLeavesOneGapInTheAudioPageSequence) {
    const auto audio = pagesOf(OggPageScanner::scan(kDir + "/ogg-lost-page.ogg"), 1);
    int gaps = 0;
    for (size_t i = 1; i < audio.size(); ++i) {
        EXPECT_GE(audio[i].sequence, audio[i - 1].sequence + 1);
        gaps += audio[i].sequence - audio[i - 1].sequence - 1;
    }
    EXPECT_EQ(gaps, 1);
}

// Counts pages whose first packet continues from the page before, and tracks the largest page
// body.
TEST(OggFixture, SmallPagesSplitPacketsAcrossPages) {
    const auto pages = OggPageScanner::scan(kDir + "/ogg-small-pages.ogg");
    size_t continued = 0, largest = 0;
    for (const auto& p : pages) {
        continued += p.continued();
        largest = std::max(largest, p.body.size());
    }
    EXPECT_GT(continued, 10u);
    // 200 bytes at most, or one lacing segment where a segment alone is larger.
    EXPECT_LE(largest, 255u);
}

// Serial numbers tell the links apart: below 1000 is the first link, 1000 and above the second.
TEST(OggFixture, ChainedFileStartsASecondLinkAfterTheFirstEnds) {
    const auto pages = OggPageScanner::scan(kDir + "/ogg-chained.ogg");
    std::vector<uint32_t> bosSerials;
    size_t lastEosOfFirst = 0, firstBosOfSecond = pages.size();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].bos())
            bosSerials.push_back(pages[i].serial);
        if (pages[i].eos() && pages[i].serial < 1000)
            lastEosOfFirst = i;
        if (pages[i].bos() && pages[i].serial >= 1000 && firstBosOfSecond == pages.size())
            firstBosOfSecond = i;
    }
    // BOS pages in order: two streams per link, with the second link's serials offset by 1000.
    EXPECT_EQ(bosSerials, (std::vector<uint32_t>{1, 100, 1001, 1100}));
    // The first link's last EOS page must come before the second link's first BOS page, so the
    // links follow one another rather than interleave.
    EXPECT_LT(lastEosOfFirst, firstBosOfSecond);
}

// The first page must be a BOS page starting with "fishead" and a zero byte, and the next two
// pages must also be BOS pages.
TEST(OggFixture, UnsupportedStreamIsASkeletonAheadOfTheMedia) {
    const auto pages = OggPageScanner::scan(kDir + "/ogg-unsupported-stream.ogg");
    ASSERT_TRUE(pages.at(0).bos());
    EXPECT_EQ(std::string(pages[0].body.begin(), pages[0].body.begin() + 8),
              std::string("fishead\0", 8));
    EXPECT_TRUE(pages.at(1).bos());
    EXPECT_TRUE(pages.at(2).bos());
}

TEST(OggFixture, FirstGranulesFollowTheStartTime) {
    // Starting at 2 s: Theora's first keyframe is frame 50, numbered 51 in its granule.
    const auto pages = OggPageScanner::scan(kDir + "/ogg-start-2s.ogg");
    // Serial 100 is the Theora stream. With its granule shift of 6, granule >> 6 is the keyframe
    // number.
    for (const auto& p : pagesOf(pages, 100)) {
        if (p.granule > 0) {
            EXPECT_EQ(p.granule >> 6, 51);
            break;
        }
    }
    // Serial 1 is audio at 44.1 kHz. Its first data page must end after 88200 samples and before
    // 132300, that is between 2 s and 3 s.
    for (const auto& p : pagesOf(pages, 1)) {
        if (p.granule > 0) {
            EXPECT_GT(p.granule, 2 * 44100);
            EXPECT_LT(p.granule, 3 * 44100);
            break;
        }
    }
}

// The map gives the granule step per picture: 2 in the default file and 1 in the frame-granules
// file.
TEST(OggFixture, DiracStartsWithTheSequenceHeaderAndStampsEveryPicture) {
    for (const auto& [file, unit] : std::map<std::string, int64_t>{
             {"dirac-160x120.ogg", 2}, {"dirac-160x120-frame-granules.ogg", 1}}) {
        SCOPED_TRACE(file);
        const auto video = pagesOf(OggPageScanner::scan(kDir + "/" + file), 100);
        ASSERT_TRUE(video.at(0).bos());
        const auto& bos = video[0].body;
        ASSERT_GE(bos.size(), 13u);
        // The BOS body must start with "BBCD" and a zero byte, and its four-byte field at offset 5
        // must equal the body's own size.
        EXPECT_EQ(std::string(bos.begin(), bos.begin() + 5), std::string("BBCD\0", 5));
        EXPECT_EQ(be(bos, 5, 4), bos.size()); // next parse offset: just this unit
        ASSERT_EQ(video.size(), 51u);         // the header, then one page per picture
        for (size_t i = 1; i < video.size(); ++i) {
            const int64_t g = video[i].granule;
            // The bits from 31 up must equal the picture index times the step. For example,
            // picture 3 with step 2 gives 6.
            EXPECT_EQ(g >> 31, static_cast<int64_t>(i - 1) * unit) << "picture " << i - 1;
            EXPECT_EQ(g & ((int64_t{1} << 31) - 1), 0) << "intra only: no delay, no distance";
        }
    }
}

// The VP9 stream-info packet must match the 26-byte VP8 layout: type 1, version 1.0, 160x120, and
// frame rate 25 over 1.
TEST(OggFixture, Vp9UsesTheVp8MappingLayout) {
    const auto packets = OggPacketReader::read(kDir + "/vp9-160x120.ogg", "OVP90");
    const auto& h = packets.at(0).data;
    ASSERT_EQ(h.size(), 26u);
    EXPECT_EQ(h[5], 1);
    EXPECT_EQ(h[6], 1);
    EXPECT_EQ(h[7], 0);
    EXPECT_EQ(be(h, 8, 2), 160u);
    EXPECT_EQ(be(h, 10, 2), 120u);
    EXPECT_EQ(be(h, 18, 4), 25u);
    EXPECT_EQ(be(h, 22, 4), 1u);
    const auto& c = packets.at(1).data;
    // The comment packet's seven-byte prefix, as written by VpxStreamEncoder.
    EXPECT_EQ(std::string(c.begin(), c.begin() + 7), std::string("OVP90\x02\x20"));
    // Frame 49's granule: end time 50, three invisible-count bits set, distance 24 from frame 25.
    EXPECT_EQ(packets.back().granule, (int64_t{50} << 32) | (int64_t{3} << 30) | (24 << 3));
}

// Both headers are 28 bytes. The big-endian field at 12 must hold each file's expected format
// value, bytes 16 to 19 the rate, byte 20 the bits per sample (32 or 16), and byte 21 the channel
// count.
TEST(OggFixture, OggPcmHeadersDeclareTheSampleFormat) {
    const auto f32 = OggPacketReader::read(kDir + "/pcm-float-2ch.ogg", "PCM     ").at(0).data;
    const auto i16 = OggPacketReader::read(kDir + "/pcm-int16.ogg", "PCM     ").at(0).data;
    ASSERT_EQ(f32.size(), 28u);
    ASSERT_EQ(i16.size(), 28u);
    EXPECT_EQ(be(f32, 12, 4), 0x20u);
    EXPECT_EQ(f32[20], 32);
    EXPECT_EQ(f32[21], 2);
    EXPECT_EQ(be(f32, 16, 4), 16000u);
    EXPECT_EQ(be(i16, 12, 4), 0x02u);
    EXPECT_EQ(i16[20], 16);
}

TEST(OggFixture, OpusHeadsFollowTheirMappingFamily) {
    struct Case {
        const char* file;
        size_t size;
        int channels, family, streams, coupled;
    };
    // Head sizes are 19 bytes for family 0. Other families add a stream count, a coupled count and
    // one mapping byte per channel: 23 for stereo, 34 for 13 channels. A streams value of -1 skips
    // the count checks.
    for (const Case& c : {Case{"opus-stereo-family0.ogg", 19, 2, 0, -1, -1},
                          Case{"opus-stereo-family1.ogg", 23, 2, 1, 1, 1},
                          Case{"opus-13ch-family255.ogg", 34, 13, 255, 13, 0}}) {
        SCOPED_TRACE(c.file);
        const auto h = OggPacketReader::read(kDir + "/" + c.file, "OpusHead").at(0).data;
        ASSERT_EQ(h.size(), c.size);
        EXPECT_EQ(h[9], c.channels);
        // The input rate at offset 12 is 48000 in all three files.
        EXPECT_EQ(le32(h, 12), 48000u);
        EXPECT_EQ(h[18], c.family);
        if (c.streams >= 0) {
            EXPECT_EQ(h[19], c.streams);
            EXPECT_EQ(h[20], c.coupled);
        }
    }
}

// --- Matroska ------------------------------------------------------------------------------

enum : uint32_t {
    // Element IDs with their marker bits kept, as EbmlReader returns them.
    kEbml = 0x1A45DFA3,
    kDocType = 0x4282,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kInfo = 0x1549A966,
    kDuration = 0x4489,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackNumber = 0xD7,
    kTrackUid = 0x73C5,
    kTrackType = 0x83,
    kCodecId = 0x86,
    kCodecPrivate = 0x63A2,
    kAudio = 0xE1,
    kBitDepth = 0x6264,
    kTags = 0x1254C367,
    kTag = 0x7373,
    kTargets = 0x63C0,
    kTagTrackUid = 0x63C5,
    kSimpleTag = 0x67C8,
    kCues = 0x1C53BB6B,
    kCuePoint = 0xBB,
    kCueTime = 0xB3,
    kCueTrackPositions = 0xB7,
    kCueTrack = 0xF7,
    kCueClusterPosition = 0xF1,
    kCueBlockNumber = 0x5378,
    kCluster = 0x1F43B675,
    kTimecode = 0xE7,
    kSimpleBlock = 0xA3,
    kBlockGroup = 0xA0,
};

struct Matroska {
    // Opens a fixture and keeps the last top-level Segment. A file without one throws, and that
    // fails the test.
    explicit Matroska(const std::string& file) : reader(kDir + "/" + file) {
        for (const auto& e : reader.top())
            if (e.id == kSegment)
                segment = &e;
        if (!segment)
            throw std::runtime_error("no Segment");
    }
    // segment points into the reader's element tree and is only valid while the reader lives.
    EbmlReader reader;
    const EbmlElement* segment = nullptr;
};

// The SeekHead must be the Segment's first child. Each Seek entry must point, relative to the
// Segment payload, at an element with the ID it names.
TEST(MatroskaFixture, SeekHeadAndCuesPointAtWhatTheyName) {
    Matroska m("mkv-vorbis-theora.mkv");
    const EbmlElement& s = *m.segment;
    ASSERT_EQ(s.children.at(0).id, kSeekHead);
    std::map<uint64_t, const EbmlElement*> byPosition;
    for (const EbmlElement& c : s.children)
        byPosition[c.offset - s.dataOffset] = &c;
    std::set<uint32_t> listed;
    // Each Seek entry's ID is read as an unsigned value and compared with the element at its
    // position. listed then checks that exactly these five IDs are named.
    for (const EbmlElement* seek : s.children[0].all(kSeek)) {
        const uint32_t id = static_cast<uint32_t>(m.reader.uintValue(*seek->child(kSeekId)));
        const uint64_t pos = m.reader.uintValue(*seek->child(kSeekPosition));
        ASSERT_TRUE(byPosition.count(pos)) << std::hex << id;
        EXPECT_EQ(byPosition[pos]->id, id);
        listed.insert(id);
    }
    EXPECT_EQ(listed, (std::set<uint32_t>{kInfo, kTracks, kTags, kCues, kCluster}));

    const EbmlElement* cues = s.child(kCues);
    ASSERT_NE(cues, nullptr);
    const auto points = cues->all(kCuePoint);
    EXPECT_EQ(points.size(), 2u); // one per second of video keyframes
    // Each cue must point at a cluster whose timecode equals the cue time, and at a block of the
    // cued track that carries the keyframe flag.
    for (const EbmlElement* point : points) {
        const EbmlElement* tp = point->child(kCueTrackPositions);
        const uint64_t pos = m.reader.uintValue(*tp->child(kCueClusterPosition));
        ASSERT_TRUE(byPosition.count(pos));
        const EbmlElement* cluster = byPosition[pos];
        ASSERT_EQ(cluster->id, kCluster);
        EXPECT_EQ(m.reader.uintValue(*cluster->child(kTimecode)),
                  m.reader.uintValue(*point->child(kCueTime)));
        const auto blocks = cluster->all(kSimpleBlock);
        // The block number counts the cluster's SimpleBlocks from 1, hence blocks[n - 1].
        const uint64_t n = m.reader.uintValue(*tp->child(kCueBlockNumber));
        ASSERT_LE(n, blocks.size());
        const auto& b = m.reader.bytes();
        const EbmlElement* block = blocks[n - 1];
        // Byte 0 of the block payload holds the track number as a one-byte size-coded value, so
        // 0x7F strips the marker. Byte 3 is the flags byte after the two-byte relative timecode,
        // and 0x80 in it is the keyframe bit.
        EXPECT_EQ(b[block->dataOffset] & 0x7F, m.reader.uintValue(*tp->child(kCueTrack)));
        EXPECT_TRUE(b[block->dataOffset + 3] & 0x80) << "a cue points at a keyframe";
    }
    const EbmlElement* tag = s.child(kTags)->child(kTag);
    // The first tag must target track UID 1, and Info must carry a float duration of 2000.
    EXPECT_EQ(m.reader.uintValue(*tag->child(kTargets)->child(kTagTrackUid)), 1u);
    EXPECT_DOUBLE_EQ(m.reader.floatValue(*s.child(kInfo)->child(kDuration)), 2000.0);
}

TEST(MatroskaFixture, VariantsHaveTheirLayout) {
    {
        Matroska m("mkv-no-seekhead.mkv");
        // Without a SeekHead, Info is the Segment's first child.
        EXPECT_EQ(m.segment->children.at(0).id, kInfo);
    }
    {
        Matroska m("mkv-unknown-segment-size.mkv");
        EXPECT_TRUE(m.segment->unknownSize);
    }
    {
        Matroska m("mkv-live.mkv");
        // Live clusters of unknown size are found as siblings only because the reader ends each
        // one at the next top-level ID.
        const auto clusters = m.segment->all(kCluster);
        ASSERT_GE(clusters.size(), 2u);
        for (const EbmlElement* c : clusters)
            EXPECT_TRUE(c->unknownSize);
        EXPECT_EQ(m.segment->child(kCues), nullptr);
    }
    {
        Matroska m("mkv-block-groups.mkv");
        for (const EbmlElement* c : m.segment->all(kCluster)) {
            EXPECT_TRUE(c->all(kSimpleBlock).empty());
            EXPECT_FALSE(c->all(kBlockGroup).empty());
        }
    }
    {
        Matroska m("mkv-laced.mkv");
        const EbmlElement* block = m.segment->child(kCluster)->child(kSimpleBlock);
        const auto& b = m.reader.bytes();
        // Flag bits 0x06 equal to 0x02 select Xiph lacing. The next byte is the frame count minus
        // one.
        EXPECT_EQ(b[block->dataOffset + 3] & 0x06, 0x02); // Xiph lacing
        EXPECT_EQ(b[block->dataOffset + 4], 3);           // four frames
    }
    {
        Matroska m("mkv-private-before-codec-id.mkv");
        for (const EbmlElement* t : m.segment->child(kTracks)->all(kTrackEntry)) {
            size_t priv = 0, codec = 0;
            for (size_t i = 0; i < t->children.size(); ++i) {
                // Records the last index of each ID. An absent ID keeps index 0.
                priv = t->children[i].id == kCodecPrivate ? i : priv;
                codec = t->children[i].id == kCodecId ? i : codec;
            }
            EXPECT_LT(priv, codec);
        }
    }
    {
        Matroska m("mkv-track-uid-40bit.mkv");
        const EbmlElement* t = m.segment->child(kTracks)->child(kTrackEntry);
        // A UID of 1 << 40 needs six bytes. It must appear both in the TrackEntry and in the tag's
        // target.
        EXPECT_EQ(m.reader.uintValue(*t->child(kTrackUid)), uint64_t{1} << 40);
        const EbmlElement* tag = m.segment->child(kTags)->child(kTag);
        EXPECT_EQ(m.reader.uintValue(*tag->child(kTargets)->child(kTagTrackUid)),
                  uint64_t{1} << 40);
    }
    {
        Matroska m("mkv-pcm-16bit.mkv");
        const EbmlElement* t = m.segment->child(kTracks)->child(kTrackEntry);
        EXPECT_EQ(m.reader.stringValue(*t->child(kCodecId)), "A_PCM/FLOAT/IEEE");
        EXPECT_EQ(m.reader.uintValue(*t->child(kAudio)->child(kBitDepth)), 16u);
    }
    {
        Matroska m("mkv-unsupported-track.mkv");
        const auto tracks = m.segment->child(kTracks)->all(kTrackEntry);
        ASSERT_EQ(tracks.size(), 3u);
        EXPECT_EQ(m.reader.uintValue(*tracks[2]->child(kTrackType)), 17u);
    }
    {
        Matroska m("mkv-start-2s.mkv");
        // Starting 2 s in, the first cluster's timecode must be 2000 rather than 0.
        EXPECT_EQ(m.reader.uintValue(*m.segment->child(kCluster)->child(kTimecode)), 2000u);
    }
    {
        Matroska m("mkv-no-cues-no-duration.mkv");
        EXPECT_EQ(m.segment->child(kCues), nullptr);
        EXPECT_EQ(m.segment->child(kInfo)->child(kDuration), nullptr);
    }
    {
        Matroska m("mkv-untargeted-tags.mkv");
        std::vector<size_t> untargeted;
        for (const EbmlElement* tag : m.segment->child(kTags)->all(kTag))
            if (!tag->child(kTargets))
                untargeted.push_back(tag->all(kSimpleTag).size());
        // Only Tag elements without Targets are counted. There must be two, holding two and three
        // SimpleTags in file order.
        EXPECT_EQ(untargeted, (std::vector<size_t>{2, 3}));
    }
    {
        Matroska m("webm-vorbis-vp8.webm");
        // DocType is read from the EBML header, the file's first top-level element.
        EXPECT_EQ(m.reader.stringValue(*m.reader.top().at(0).child(kDocType)), "webm");
    }
}

} // namespace
