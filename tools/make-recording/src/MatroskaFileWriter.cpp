/*
 * Writes a Matroska or WebM file in one pass over a seekable FILE. write first builds the EBML
 * header and the start of the Segment in memory and writes it: a SeekHead with placeholder
 * positions, Info, Tracks and Tags. It then pulls packets from every stream in time order into
 * clusters, flushing each cluster as it closes, and writes Cues at the end. Positions recorded on
 * the way, relative to the Segment's data, are patched into the kept head buffer, which is
 * rewritten in place. This works because every patched field has a fixed 8-byte width.
 */
#include "MatroskaFileWriter.h"

#include "PcmStreamEncoder.h"
#include "XiphLacing.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace MakeRecording {

namespace {

// Element ids, with their length-marker bits.
enum : uint32_t {
    kEbml = 0x1A45DFA3,
    kEbmlVersion = 0x4286,
    kEbmlReadVersion = 0x42F7,
    kEbmlMaxIdLength = 0x42F2,
    kEbmlMaxSizeLength = 0x42F3,
    kDocType = 0x4282,
    kDocTypeVersion = 0x4287,
    kDocTypeReadVersion = 0x4285,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kInfo = 0x1549A966,
    kTimecodeScale = 0x2AD7B1,
    kDuration = 0x4489,
    kMuxingApp = 0x4D80,
    kWritingApp = 0x5741,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackNumber = 0xD7,
    kTrackUid = 0x73C5,
    kTrackType = 0x83,
    kCodecId = 0x86,
    kCodecPrivate = 0x63A2,
    kCodecDelay = 0x56AA,
    kSeekPreRoll = 0x56BB,
    kDefaultDuration = 0x23E383,
    kVideo = 0xE0,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kAudio = 0xE1,
    kSamplingFrequency = 0xB5,
    kChannels = 0x9F,
    kBitDepth = 0x6264,
    kTags = 0x1254C367,
    kTag = 0x7373,
    kTargets = 0x63C0,
    kTargetTypeValue = 0x68CA,
    kTagTrackUid = 0x63C5,
    kSimpleTag = 0x67C8,
    kTagName = 0x45A3,
    kTagString = 0x4487,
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
    kBlock = 0xA1,
    kReferenceBlock = 0xFB,
};

// Uid of the extra subtitle track that unsupportedTrack adds.
constexpr uint64_t kUnsupportedTrackUid = 200;

} // namespace

MatroskaFileWriter::MatroskaFileWriter(std::FILE* out, MatroskaWriterOptions options)
    : out_(out), options_(options) {}

void MatroskaFileWriter::put(const Bytes& b) {
    if (std::fwrite(b.data(), 1, b.size(), out_) != b.size())
        throw std::runtime_error("write failed");
}

uint64_t MatroskaFileWriter::position() const {
    // Returns the absolute file offset, so positions still come out right when the file held data
    // before write began.
    return static_cast<uint64_t>(std::ftell(out_));
}

void MatroskaFileWriter::writeTracks(EbmlWriter& w, const std::vector<OutputStream*>& streams) {
    const size_t tracks = w.startMaster(kTracks);
    for (size_t i = 0; i < streams.size(); ++i) {
        const StreamEncoder& e = *streams[i]->encoder;
        const StreamFormat& f = e.format();
        const size_t entry = w.startMaster(kTrackEntry);
        // Track numbers follow stream order from 1. Uids come from stream ids, which the track
        // tags also target.
        w.uint(kTrackNumber, i + 1);
        w.uint(kTrackUid, streams[i]->id);
        w.uint(kTrackType, f.video ? 1 : 2);
        const Bytes priv = e.matroskaCodecPrivate();
        if (options_.privateBeforeCodecId && !priv.empty())
            w.binary(kCodecPrivate, priv);
        w.string(kCodecId, e.matroskaCodecId());
        if (!options_.privateBeforeCodecId && !priv.empty())
            w.binary(kCodecPrivate, priv);
        if (f.codec == Codec::Opus) {
            // CodecDelay is in nanoseconds, converted from a delay in 48 kHz samples: 312 samples
            // give 6500000. SeekPreRoll is 80 ms.
            w.uint(kCodecDelay, uint64_t{e.delay()} * 1000000000 / 48000);
            w.uint(kSeekPreRoll, 80000000);
        }
        if (f.video) {
            // Nanoseconds per frame: 25/1 fps gives 40000000.
            w.uint(kDefaultDuration, uint64_t{1000000000} * f.fpsDen / f.fpsNum);
            const size_t video = w.startMaster(kVideo);
            w.uint(kPixelWidth, f.width);
            w.uint(kPixelHeight, f.height);
            w.endMaster(video);
        } else {
            const size_t audio = w.startMaster(kAudio);
            w.floating(kSamplingFrequency, f.rate);
            w.uint(kChannels, f.channels);
            if (f.codec == Codec::Pcm)
                w.uint(kBitDepth, static_cast<const PcmStreamEncoder&>(e).bitDepth());
            w.endMaster(audio);
        }
        w.endMaster(entry);
    }
    if (options_.unsupportedTrack) {
        const size_t entry = w.startMaster(kTrackEntry);
        // Numbered after all real streams. It has track type 17 and a UTF-8 text codec, and
        // carries no packets from the streams.
        w.uint(kTrackNumber, streams.size() + 1);
        w.uint(kTrackUid, kUnsupportedTrackUid);
        w.uint(kTrackType, 17); // subtitles
        w.string(kCodecId, "S_TEXT/UTF8");
        w.endMaster(entry);
    }
    w.endMaster(tracks);
}

void MatroskaFileWriter::writeTags(EbmlWriter& w, const std::vector<OutputStream*>& streams) {
    const size_t tags = w.startMaster(kTags);
    for (const OutputStream* s : streams) {
        if (s->tags.empty())
            continue;
        const size_t tag = w.startMaster(kTag);
        const size_t targets = w.startMaster(kTargets);
        // Target type 50 together with the stream's uid ties these tags to that track.
        w.uint(kTargetTypeValue, 50);
        w.uint(kTagTrackUid, s->id);
        w.endMaster(targets);
        for (const auto& [name, value] : s->tags) {
            const size_t simple = w.startMaster(kSimpleTag);
            w.string(kTagName, name);
            w.string(kTagString, value);
            w.endMaster(simple);
        }
        w.endMaster(tag);
    }
    for (const TagList& list : options_.untargetedTags) {
        const size_t tag = w.startMaster(kTag);
        for (const auto& [name, value] : list) {
            const size_t simple = w.startMaster(kSimpleTag);
            w.string(kTagName, name);
            w.string(kTagString, value);
            w.endMaster(simple);
        }
        w.endMaster(tag);
    }
    w.endMaster(tags);
}

void MatroskaFileWriter::writeBlock(EbmlWriter& w, uint64_t track, int16_t relative, bool keyframe,
                                    const std::vector<const Bytes*>& frames, int64_t referenceMs) {
    Bytes payload;
    EbmlWriter trackNumber;
    // The track number is coded like an EBML size, so track 1 becomes the byte 0x81.
    trackNumber.size(track);
    payload = trackNumber.bytes();
    ByteAppender a(payload);
    // The block time, relative to the cluster timecode, as a signed 16-bit big-endian value.
    a.be16(static_cast<uint16_t>(relative));
    uint32_t flags = frames.size() > 1 ? 0x02 : 0x00; // Xiph lacing
    // The keyframe flag exists only in SimpleBlock. Inside a BlockGroup, a non-keyframe is marked
    // by ReferenceBlock instead.
    if (keyframe && !options_.blockGroups)
        flags |= 0x80;
    a.u8(flags);
    if (frames.size() > 1) {
        std::vector<size_t> sizes;
        for (const Bytes* f : frames)
            sizes.push_back(f->size());
        a.bytes(XiphLacing::laceHeader(sizes));
    }
    for (const Bytes* f : frames)
        a.bytes(*f);
    if (!options_.blockGroups) {
        w.binary(kSimpleBlock, payload);
        return;
    }
    const size_t group = w.startMaster(kBlockGroup);
    w.binary(kBlock, payload);
    // referenceMs is the stream's previous block time minus this one, so it is zero or negative.
    if (!keyframe)
        w.sint(kReferenceBlock, referenceMs);
    w.endMaster(group);
}

void MatroskaFileWriter::write(const std::vector<OutputStream*>& streams) {
    EbmlWriter w;
    const size_t ebml = w.startMaster(kEbml);
    w.uint(kEbmlVersion, 1);
    w.uint(kEbmlReadVersion, 1);
    w.uint(kEbmlMaxIdLength, 4);
    w.uint(kEbmlMaxSizeLength, 8);
    w.string(kDocType, options_.webm ? "webm" : "matroska");
    w.uint(kDocTypeVersion, 4);
    w.uint(kDocTypeReadVersion, 2);
    w.endMaster(ebml);
    const size_t segmentSize = w.startMaster(kSegment, options_.unknownSegmentSize);
    // The offset just past the Segment's 8-byte size field. Seek and cue positions are measured
    // from here.
    const uint64_t segmentStart = w.size();

    // Seek entries are written with 8-byte positions and patched once the positions are known.
    enum { kSeekInfo, kSeekTracks, kSeekTags, kSeekCues, kSeekCluster, kSeekCount };
    const uint32_t seekIds[kSeekCount] = {kInfo, kTracks, kTags, kCues, kCluster};
    // With live clusters no Cues are written, so no seek entry is reserved for them.
    const bool seekWanted[kSeekCount] = {true, true, options_.tags,
                                         options_.cues && !options_.liveClusters, true};
    size_t seekPatch[kSeekCount] = {};
    if (options_.seekHead) {
        const size_t head = w.startMaster(kSeekHead);
        for (int i = 0; i < kSeekCount; ++i) {
            if (!seekWanted[i])
                continue;
            const size_t seek = w.startMaster(kSeek);
            Bytes id;
            ByteAppender(id).be32(seekIds[i]);
            w.binary(kSeekId, id);
            // fixedUint keeps all 8 bytes, so the later patch shifts nothing in the head.
            seekPatch[i] = w.fixedUint(kSeekPosition, 0);
            w.endMaster(seek);
        }
        w.endMaster(head);
    }
    uint64_t seekPosition[kSeekCount] = {};

    seekPosition[kSeekInfo] = w.size() - segmentStart;
    const size_t info = w.startMaster(kInfo);
    w.uint(kTimecodeScale, 1000000);
    if (options_.duration)
        w.floating(kDuration, options_.durationSeconds * 1000.0);
    w.string(kMuxingApp, "Veradin make-recording");
    w.string(kWritingApp, "Veradin make-recording");
    w.endMaster(info);

    seekPosition[kSeekTracks] = w.size() - segmentStart;
    writeTracks(w, streams);
    if (options_.tags) {
        seekPosition[kSeekTags] = w.size() - segmentStart;
        writeTags(w, streams);
    }
    // head is kept after it is written so the sizes and positions can be patched in and the head
    // written again over itself.
    Bytes head = w.bytes();
    w.clear();
    const uint64_t fileStart = position();
    put(head);
    const uint64_t segmentFileStart = fileStart + segmentStart;

    // Clusters.
    size_t videoIndex = streams.size();
    // Finds the first video stream, or streams.size() when there is none; in that case cues index
    // stream 0.
    for (size_t i = 0; i < streams.size(); ++i)
        if (streams[i]->encoder->format().video && videoIndex == streams.size())
            videoIndex = i;
    const size_t cueIndex = videoIndex < streams.size() ? videoIndex : 0;
    std::vector<CuePoint> cues;
    bool clusterOpen = false;
    size_t clusterSize = 0;
    int64_t clusterTime = 0;
    uint64_t clusterPosition = 0;
    uint64_t blocksInCluster = 0;
    bool cueAdded = false;
    std::vector<int64_t> previousMs(streams.size(), 0);
    bool subtitlesDone = !options_.unsupportedTrack;
    auto closeCluster = [&]() {
        if (!clusterOpen)
            return;
        w.endMaster(clusterSize);
        put(w.bytes());
        w.clear();
        clusterOpen = false;
    };
    // Merges all streams by the time of their next packet until every sequence is at its end.
    for (;;) {
        size_t next = streams.size();
        double best = std::numeric_limits<double>::max();
        for (size_t i = 0; i < streams.size(); ++i) {
            const PacketSequence& seq = *streams[i]->packets;
            if (seq.atEnd())
                continue;
            const double t = streams[i]->timeOf(seq.peek().pts);
            // On a tie video goes first, so that a keyframe opens its cluster.
            if (t < best || (t == best && i == videoIndex)) {
                best = t;
                next = i;
            }
        }
        if (next == streams.size())
            break;
        OutputStream& s = *streams[next];
        const Packet first = s.packets->peek();
        // Times are rounded to whole milliseconds, matching the TimecodeScale of 1000000 ns.
        const int64_t ms = std::llround(best * 1000.0);
        const bool video = s.encoder->format().video;
        // A new cluster opens at each video keyframe, after 1000 ms when there is no video, and
        // whenever the gap exceeds 30000 ms. That last rule keeps the relative block time, at most
        // 30000, within int16.
        const bool startCluster =
            !clusterOpen || (videoIndex < streams.size() && next == videoIndex && first.keyframe) ||
            (videoIndex == streams.size() && ms - clusterTime >= 1000) || ms - clusterTime > 30000;
        if (startCluster) {
            closeCluster();
            clusterPosition = position() - segmentFileStart;
            clusterSize = w.startMaster(kCluster, options_.liveClusters);
            w.uint(kTimecode, static_cast<uint64_t>(ms));
            clusterTime = ms;
            clusterOpen = true;
            blocksInCluster = 0;
            cueAdded = false;
            // A cluster can never sit at position 0 because the head comes first, so 0 here means
            // not yet set and the first cluster's position is kept.
            if (seekPosition[kSeekCluster] == 0)
                seekPosition[kSeekCluster] = clusterPosition;
        }
        std::vector<Packet> frames{first};
        s.packets->advance();
        // Lacing takes up to options_.lacing consecutive packets of the same audio stream into one
        // block timed by its first packet. Other streams are not consulted meanwhile.
        while (!video && options_.lacing > 1 && static_cast<int>(frames.size()) < options_.lacing &&
               !s.packets->atEnd()) {
            frames.push_back(s.packets->peek());
            s.packets->advance();
        }
        std::vector<const Bytes*> data;
        for (const Packet& p : frames)
            data.push_back(p.data.get());
        ++blocksInCluster;
        // blocksInCluster is 1-based. Only the first keyframe block of the cue stream in each
        // cluster gets a cue point, and a cluster without one gets none.
        if (next == cueIndex && !cueAdded && first.keyframe) {
            cues.push_back({static_cast<uint64_t>(ms), next + 1, clusterPosition, blocksInCluster});
            cueAdded = true;
        }
        writeBlock(w, next + 1, static_cast<int16_t>(ms - clusterTime), first.keyframe, data,
                   previousMs[next] - ms);
        previousMs[next] = ms;
        if (!subtitlesDone && ms >= 500) {
            // One subtitle block in the first cluster that reaches half a second.
            const Bytes text{'S', 'a', 'l', 'a', ' ', '1'};
            ++blocksInCluster;
            // The subtitle shares the timecode of the block just written and counts as a block in
            // the cluster.
            writeBlock(w, streams.size() + 1, static_cast<int16_t>(ms - clusterTime), true, {&text},
                       0);
            subtitlesDone = true;
        }
    }
    closeCluster();

    if (options_.cues && !options_.liveClusters) {
        // Cues follow the last cluster, so their position is known only now.
        seekPosition[kSeekCues] = position() - segmentFileStart;
        const size_t cuesMaster = w.startMaster(kCues);
        for (const CuePoint& c : cues) {
            const size_t point = w.startMaster(kCuePoint);
            w.uint(kCueTime, c.time);
            const size_t positions = w.startMaster(kCueTrackPositions);
            w.uint(kCueTrack, c.track);
            w.uint(kCueClusterPosition, c.clusterPosition);
            w.uint(kCueBlockNumber, c.blockNumber);
            w.endMaster(positions);
            w.endMaster(point);
        }
        w.endMaster(cuesMaster);
        put(w.bytes());
        w.clear();
    }
    const uint64_t end = position();

    // Patch the segment size and the seek positions into the header written first.
    if (!options_.unknownSegmentSize)
        EbmlWriter::patch(head, segmentSize, end - segmentFileStart, true);
    for (int i = 0; i < kSeekCount; ++i)
        if (options_.seekHead && seekWanted[i])
            EbmlWriter::patch(head, seekPatch[i], seekPosition[i], false);
    // The patched head has the same length as before, so rewriting it at fileStart overwrites only
    // the head. The second seek returns the FILE to the end of the written data.
    std::fseek(out_, static_cast<long>(fileStart), SEEK_SET);
    put(head);
    std::fseek(out_, static_cast<long>(end), SEEK_SET);
}

} // namespace MakeRecording
