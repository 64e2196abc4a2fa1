/*
 * Opens a Matroska or WebM input and turns its blocks into packets. open reads the EBML header,
 * and openSegment then finds the Segment and builds a seek index from the SeekHead or by scanning.
 * It goes on to read Info, Tracks, Tags and Cues, estimate frame rates from the first blocks, and
 * find the end time when none is stated or the segment is open-ended, leaving the cluster reader
 * at the first cluster. readPacket pulls frames from the cluster reader and converts their
 * timecodes into each track's time base. seek lands on a cluster from the cues or by walking the
 * clusters. The cluster reader and block_ are shared by all these steps, so each step reopens the
 * cluster reader at its own position.
 */
#include "demuxers/matroska/MatroskaDemuxer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "demuxers/matroska/EbmlHeader.h"
#include "demuxers/matroska/MatroskaIds.h"
#include "demuxers/matroska/MatroskaTags.h"
#include "logging/Log.h"
#include "memory/EngineAllocators.h"
#include "memory/Rational.h"
#include "memory/Saturating.h"

namespace Veradin {

namespace {

using namespace MatroskaId;

constexpr const char* kModule = "Matroska demuxer";

// The indexed elements in the bit order of the seek index.
constexpr uint32_t kIndexedIds[] = {kInfo, kTracks, kCluster, kTags, kCues};
constexpr const char* kIndexedNames[] = {"Info", "Tracks", "Cluster", "Tags", "Cues"};
// One bit for each of the five indexed elements; scanning stops once all of them are known.
constexpr uint32_t kAllKnown = 0x1F;
// The low three bits, Info, Tracks and Cluster: without them the segment is not opened.
constexpr uint32_t kRequired = 0x7;

// One million nanoseconds per timecode unit when Info gives no TimecodeScale.
constexpr uint64_t kDefaultTimecodeScale = 1000000;

// Frames (and blocks of all tracks at most) whose times give a frame rate.
constexpr uint32_t kRateFrames = 61;
// Caps the blocks read for one track, so that a track with few frames does not read the whole
// file.
constexpr uint32_t kRateBlocks = 4000;
// The end of a file without Duration is searched for in its last 32 MiB,
// read in windows of 64 KiB.
constexpr uint64_t kEndWindow = 65536;
// 32 MiB.
constexpr uint64_t kEndSearch = 32u << 20;

// The common frame rate nearest to `fps`: a multiple of 1/12 frame per
// second, or one of the NTSC rates n x 1000 / 1001.
void nearestFrameRate(double fps, uint32_t& num, uint32_t& den) {
    // Rounds to the nearest twelfth between 1/12 and 1000 fps. For 29.97, floor(359.64 + 0.5) =
    // 360 twelfths; the NTSC rate 30000/1001 then lies closer and wins.
    const double twelfths = std::max(1.0, std::min(std::floor(fps * 12 + 0.5), 12000.0));
    num = static_cast<uint32_t>(twelfths);
    den = 12;
    double error = std::fabs(twelfths / 12 - fps);
    for (const uint32_t n : {12u, 15u, 24u, 30u, 48u, 60u, 120u}) {
        const double ntsc = n * 1000.0 / 1001.0;
        if (std::fabs(ntsc - fps) < error) {
            error = std::fabs(ntsc - fps);
            num = n * 1000;
            den = 1001;
        }
    }
    // Reduces the fraction, so 360/12 becomes 30/1.
    const auto g = static_cast<uint32_t>(std::gcd(num, den));
    num /= g;
    den /= g;
}

struct SeekEntry {
    uint32_t id;
    uint64_t position;
};

// The seek index: positions relative to the segment data start and the
// mask of those known.
struct SeekIndex {
    // Points into the demuxer's index_, one entry per slot of kIndexedIds.
    uint64_t* positions;
    uint32_t* known;
};

// Records the position of an indexed element unless it is known already.
void recordPosition(SeekIndex index, uint32_t id, uint64_t position) {
    for (uint32_t i = 0; i < sizeof kIndexedIds / sizeof kIndexedIds[0]; ++i) {
        // The first record wins: a later entry or a scanned position for the same element does not
        // overwrite it.
        if (kIndexedIds[i] == id && (*index.known >> i & 1) == 0) {
            index.positions[i] = position;
            *index.known |= 1u << i;
        }
    }
}

struct SeekHeadContext {
    SeekEntry entry;
    SeekIndex index;
};

bool readSeekId(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readUnsigned32(size, static_cast<SeekEntry*>(context)->id);
}

bool readSeekPosition(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readUnsigned(size, static_cast<SeekEntry*>(context)->position);
}

bool readSeek(EbmlReader& reader, uint64_t size, void* context) {
    auto& seekHead = *static_cast<SeekHeadContext*>(context);
    // Reset for each Seek, so an entry without SeekPosition keeps 0 and is not recorded.
    seekHead.entry = SeekEntry{0, 0};
    const EbmlReader::Child children[] = {
        {kSeekId, readSeekId, &seekHead.entry},
        {kSeekPosition, readSeekPosition, &seekHead.entry},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size)) {
        return false;
    }
    // A position of 0 is taken as no entry.
    if (seekHead.entry.position != 0) {
        recordPosition(seekHead.index, seekHead.entry.id, seekHead.entry.position);
    }
    return true;
}

struct InfoContext {
    uint64_t timecodeScale;
    double duration;
    char* muxingApp;
    char* writingApp;
};

bool readTimecodeScale(EbmlReader& reader, uint64_t size, void* context) {
    auto& info = *static_cast<InfoContext*>(context);
    // A scale of 0 fails, since every time is multiplied by it.
    return reader.readUnsigned(size, info.timecodeScale) && info.timecodeScale != 0;
}

bool readDuration(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readFloat(size, static_cast<InfoContext*>(context)->duration);
}

bool readMuxingApp(EbmlReader& reader, uint64_t size, void* context) {
    // Texts are cut to 127 characters, so muxingApp_ and writingApp_ must hold at least 128 bytes.
    return reader.readText(size, static_cast<InfoContext*>(context)->muxingApp, 128);
}

bool readWritingApp(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readText(size, static_cast<InfoContext*>(context)->writingApp, 128);
}

} // namespace

MatroskaDemuxer::MatroskaDemuxer(Allocator* allocator, const char* name)
    : Demuxer(name), allocator_(allocator), tracks_(allocator), clusters_(allocator),
      cues_(allocator) {}

MatroskaDemuxer::~MatroskaDemuxer() {
    close();
}

bool MatroskaDemuxer::probe(const uint8_t* bytes, uint32_t length) {
    return probeEbmlHeader(bytes, length, EbmlHeader::DOC_MATROSKA);
}

bool MatroskaDemuxer::open(InputStream* input, StreamDescriptions& streams) {
    close();
    refusal_.clear();
    input_ = input;
    EbmlReader reader(input);
    EbmlHeader header;
    // UINT64_MAX as the limit: the header is not bounded by any known end.
    if (!header.read(reader, UINT64_MAX) || !header.readable()) {
        close();
        return false;
    }
    VDN_LOG_DEBUG(kModule, "Input stream contains %s version %u data",
                  header.docType == EbmlHeader::DOC_WEBM ? "WebM" : "Matroska",
                  static_cast<unsigned>(header.docTypeVersion));
    // Streams added by this open start at base; on failure only those are released, and earlier
    // ones stay.
    const uint32_t base = streams.count();
    if (!openSegment(reader, streams, base)) {
        VDN_LOG_ERROR(kModule, "Failed to parse segment information!");
        if (streams.count() > base) {
            releaseDescriptions(&streams[base], streams.count() - base, *allocator_, true);
            streams.resize(base);
        }
        close();
        return false;
    }
    // close left endOfStream_ set; only a complete open clears it so that readPacket can start.
    pendingBlock_ = false;
    endOfStream_ = false;
    return true;
}

bool MatroskaDemuxer::openSegment(EbmlReader& reader, StreamDescriptions& streams, uint32_t base) {
    if (!findSegment(reader)) {
        return false;
    }
    if (!buildSeekIndex(reader)) {
        VDN_LOG_ERROR(kModule, "Failed to build seek head!");
        return false;
    }
    if (!readSegmentInformation(reader)) {
        VDN_LOG_ERROR(kModule, "Failed to read segment information!");
        return false;
    }
    const auto segmentEnd = static_cast<uint64_t>(segmentEnd_);
    // Tracks are read after Info because reading them uses timecodeScale_.
    if (!seekToIndexed(INDEX_TRACKS) ||
        !tracks_.read(reader, streams, segmentEnd, timecodeScale_, refusal_)) {
        VDN_LOG_ERROR(kModule, "Failed to read track information!");
        return false;
    }
    if (!readIndexedExtras(reader, streams, base)) {
        return false;
    }
    // Frame-rate estimation and findEnd both move the cluster reader, so the first cluster is
    // opened again below.
    estimateFrameRates(reader, streams, base);
    // A segment that runs to the end of the file may end sooner than its
    // Info says: a recorder cut short leaves what it stated at the start.
    const int64_t stated = endTime_;
    // An endTime_ of 0 means no Duration was stated; findEnd sets -1 when it finds no end.
    if (stated == 0 || openEnded_) {
        findEnd(reader);
        // If no end is found, or the found end lies beyond the stated one, the stated time is
        // used, unless the segment is cut: then the found end stands.
        if (stated > 0 && !cut_ && (endTime_ < 0 || endTime_ > stated)) {
            endTime_ = stated;
        }
    }
    bool endOfClusters = false;
    if (!seekToIndexed(INDEX_CLUSTER) ||
        !clusters_.open(reader, segmentEnd, openEnded_, endOfClusters)) {
        VDN_LOG_ERROR(kModule, "Failed to read first cluster!");
        return false;
    }
    // The start time is the first cluster's timecode, clamped to int64_t and scaled to
    // nanoseconds.
    startTime_ = toNanoseconds(static_cast<int64_t>(
        clusters_.clusterTimecode() > INT64_MAX ? INT64_MAX : clusters_.clusterTimecode()));
    return true;
}

bool MatroskaDemuxer::readIndexedExtras(EbmlReader& reader, StreamDescriptions& streams,
                                        uint32_t base) {
    const auto segmentEnd = static_cast<uint64_t>(segmentEnd_);
    // Outside the engine's lifetime (tools, tests) there is no shared ring.
    Allocator* temporary = sharedRingAllocator();
    // Falls back to the demuxer's own allocator.
    if (temporary == nullptr) {
        temporary = allocator_;
    }
    // A recording cut short loses what its muxer writes last: without tags
    // its channels are unnamed, and without cues a seek walks its clusters.
    if (known(INDEX_TAGS) &&
        (!seekToIndexed(INDEX_TAGS) ||
         !readMatroskaTags(reader, streams, base, tracks_, segmentEnd, *allocator_, *temporary))) {
        if (!cut_) {
            VDN_LOG_ERROR(kModule, "Failed to read tags!");
            return false;
        }
        VDN_LOG_INFO(kModule, "The tags lie past the cut; the channels have no names.");
    }
    if (known(INDEX_CUES) &&
        (!seekToIndexed(INDEX_CUES) || !cues_.read(reader, segmentEnd, *temporary))) {
        if (!cut_) {
            VDN_LOG_ERROR(kModule, "Failed to read cueing points!");
            return false;
        }
        VDN_LOG_INFO(kModule, "The cueing points lie past the cut; seeking walks the clusters.");
    }
    // Only the first cue is checked here; seek checks each cue it uses.
    if (cues_.count() != 0 && !holds(reader, cues_[0].clusterPosition, kCluster)) {
        VDN_LOG_INFO(kModule, "The cueing points point at no cluster; seeking walks the clusters "
                              "instead.");
        cues_.clear();
    }
    return true;
}

bool MatroskaDemuxer::holds(EbmlReader& reader, uint64_t position, uint32_t id) {
    uint32_t found = 0;
    // The relative position must lie inside the segment before seeking. Only the identifier is
    // read, leaving the stream just after it.
    return position < static_cast<uint64_t>(segmentEnd_ - segmentStart_) &&
           input_->seek(static_cast<uint64_t>(segmentStart_) + position) && reader.readId(found) &&
           found == id;
}

bool MatroskaDemuxer::findSegment(EbmlReader& reader) {
    const int64_t inputSize = input_->size();
    if (inputSize < 0) {
        VDN_LOG_ERROR(kModule, "Failed to determine input size!");
        return false;
    }
    uint32_t id;
    uint64_t size;
    for (;;) {
        // The Segment's size may reach past the end of a file cut short.
        if (!reader.readId(id) || !reader.readSize(size)) {
            VDN_LOG_ERROR(kModule, "Failed to read segment header info!");
            return false;
        }
        if (id == kSegment) {
            break;
        }
        // Elements before the Segment are skipped; one of unknown size cannot be skipped.
        if (size == kEbmlUnknownSize || !input_->skip(size)) {
            VDN_LOG_ERROR(kModule, "Failed to skip element in search for segment!");
            return false;
        }
    }
    segmentStart_ = input_->tell();
    if (segmentStart_ < 0) {
        VDN_LOG_ERROR(kModule, "Failed to determine segment's position!");
        return false;
    }
    // The segment is cut when its stated size exceeds the input left: size 1000 with 600 bytes
    // after segmentStart_ means 400 bytes are missing.
    cut_ = size != kEbmlUnknownSize && size > static_cast<uint64_t>(inputSize - segmentStart_);
    openEnded_ = size == kEbmlUnknownSize || cut_;
    // An open-ended segment ends at the end of the input.
    segmentEnd_ = openEnded_ ? inputSize : segmentStart_ + static_cast<int64_t>(size);
    if (cut_) {
        VDN_LOG_INFO(kModule,
                     "The segment reaches %llu bytes past the end of the file: the recording was "
                     "cut short, and plays up to the cut.",
                     static_cast<unsigned long long>(size - (inputSize - segmentStart_)));
    }
    return true;
}

bool MatroskaDemuxer::readSeekHead(EbmlReader& reader, uint64_t size) {
    SeekHeadContext context{SeekEntry{0, 0}, SeekIndex{index_, &knownMask_}};
    const EbmlReader::Child children[] = {
        {kSeek, readSeek, &context},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size);
}

bool MatroskaDemuxer::buildSeekIndex(EbmlReader& reader) {
    const auto segmentStart = static_cast<uint64_t>(segmentStart_);
    const auto segmentEnd = static_cast<uint64_t>(segmentEnd_);
    uint64_t position = segmentStart;
    bool first = true;
    // Scans top-level elements until all five indexed ones are known or the segment ends.
    while (position < segmentEnd && knownMask_ != kAllKnown) {
        uint32_t id;
        uint64_t size;
        if (!(openEnded_ ? reader.readElementHeaderUpTo(segmentEnd, id, size)
                         : reader.readElementHeader(segmentEnd, id, size))) {
            VDN_LOG_ERROR(kModule, "Failed to read element header!");
            return false;
        }
        // Only a SeekHead that is the first element is read; a later one is skipped like any
        // element that is not indexed.
        if (first && id == kSeekHead) {
            if (size == kEbmlUnknownSize || !readSeekHead(reader, size)) {
                VDN_LOG_ERROR(kModule, "Failed to read seek head element!");
                return false;
            }
            const int64_t after = input_->tell();
            // checkSeekHead seeks around the input, so the position after the SeekHead is
            // restored.
            checkSeekHead(reader);
            if (after < 0 || !input_->seek(static_cast<uint64_t>(after))) {
                VDN_LOG_ERROR(kModule, "Failed to determine position in input stream!");
                return false;
            }
        } else {
            // Scanned positions are relative to the segment data start, like SeekHead entries;
            // recordPosition keeps an earlier SeekHead entry.
            recordPosition(SeekIndex{index_, &knownMask_}, id, position - segmentStart);
            // An element of unknown size cannot be skipped, so the scan stops there.
            if (size == kEbmlUnknownSize) {
                break;
            }
            if (!input_->skip(size)) {
                VDN_LOG_ERROR(kModule, "Failed to skip over element!");
                return false;
            }
        }
        first = false;
        const int64_t next = input_->tell();
        if (next < 0) {
            VDN_LOG_ERROR(kModule, "Failed to determine position in input stream!");
            return false;
        }
        position = static_cast<uint64_t>(next);
    }
    // Reached when the last skipped element extends past the segment end.
    if (position > segmentEnd) {
        VDN_LOG_ERROR(kModule, "Run over the segment end while scanning the file!");
        return false;
    }
    // Info, Tracks and the first Cluster must be known; Tags and Cues are optional.
    return (knownMask_ & kRequired) == kRequired;
}

void MatroskaDemuxer::checkSeekHead(EbmlReader& reader) {
    for (uint32_t i = 0; i < kIndexed; ++i) {
        // Drops any entry whose position holds no element with the expected identifier, so that
        // the scan that follows looks for it.
        if ((knownMask_ >> i & 1) == 0 || holds(reader, index_[i], kIndexedIds[i])) {
            continue;
        }
        VDN_LOG_INFO(kModule,
                     "The seek head's entry for the %s element points at no such element; the "
                     "segment is scanned for it.",
                     kIndexedNames[i]);
        knownMask_ &= ~(1u << i);
    }
}

bool MatroskaDemuxer::seekToIndexed(IndexedElement element) {
    // A recorded position may point anywhere; it must lie inside the segment.
    const uint64_t relative = index_[element];
    return relative < static_cast<uint64_t>(segmentEnd_ - segmentStart_) &&
           input_->seek(static_cast<uint64_t>(segmentStart_) + relative);
}

bool MatroskaDemuxer::readSegmentInformation(EbmlReader& reader) {
    uint32_t id;
    uint64_t size;
    if (!seekToIndexed(INDEX_INFO) ||
        !reader.readElementHeader(static_cast<uint64_t>(segmentEnd_), id, size) || id != kInfo ||
        size == kEbmlUnknownSize) {
        return false;
    }
    InfoContext info{kDefaultTimecodeScale, 0, muxingApp_, writingApp_};
    const EbmlReader::Child children[] = {
        {kTimecodeScale, readTimecodeScale, &info},
        {kDuration, readDuration, &info},
        {kMuxingApp, readMuxingApp, &info},
        {kWritingApp, readWritingApp, &info},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size)) {
        return false;
    }
    timecodeScale_ = info.timecodeScale;
    duration_ = info.duration;
    // A duration beyond the 64-bit nanosecond range saturates.
    const double end = duration_ * static_cast<double>(timecodeScale_);
    // Duration is in timecode units: 1500.0 at scale 1000000 gives 1.5e9 ns. !(end > 0) also
    // catches NaN. 9.2e18 lies just below INT64_MAX.
    endTime_ = !(end > 0) ? 0 : end >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(end);
    VDN_LOG_DEBUG(kModule, "Duration %gs, writing app %s, muxing app %s", endTime_ / 1e9,
                  writingApp_, muxingApp_);
    return true;
}

void MatroskaDemuxer::estimateFrameRates(EbmlReader& reader, StreamDescriptions& streams,
                                         uint32_t base) {
    for (uint32_t i = 0; i < tracks_.count(); ++i) {
        MatroskaTrack& track = tracks_[i];
        // Only tracks flagged to take their rate from blocks are measured.
        if (!track.known || !track.rateFromBlocks) {
            continue;
        }
        // The first and last of the track's first frames, by time.
        int64_t first = INT64_MAX;
        int64_t last = INT64_MIN;
        uint32_t frames = 0;
        bool endOfClusters = false;
        // Each such track reopens the cluster reader at the first cluster and counts only frames
        // with lace 0.
        bool read =
            seekToIndexed(INDEX_CLUSTER) &&
            clusters_.open(reader, static_cast<uint64_t>(segmentEnd_), openEnded_, endOfClusters);
        for (uint32_t blocks = 0; read && frames < kRateFrames && blocks < kRateBlocks; ++blocks) {
            read = clusters_.next(reader, block_, endOfClusters);
            if (read && block_.track == track.number && block_.lace == 0) {
                first = std::min(first, block_.timecode);
                last = std::max(last, block_.timecode);
                ++frames;
            }
        }
        if (frames < 2 || last <= first) {
            continue;
        }
        // The mean period over frames - 1 intervals: 61 frames spanning 2 s give 1/30 s, which is
        // 30 fps.
        const double period =
            (static_cast<double>(toNanoseconds(last)) - static_cast<double>(toNanoseconds(first))) /
            (frames - 1);
        uint32_t num = 0;
        uint32_t den = 0;
        nearestFrameRate(1e9 / period, num, den);
        for (uint32_t d = base; d < streams.count(); ++d) {
            if (streams[d].id == track.streamId) {
                streams[d].rate = num;
                streams[d].channels = den;
                // durationUnits is recomputed from the new rate.
                track.durationUnits = framePeriod(streams[d], track.timeBase);
                VDN_LOG_DEBUG(kModule, "Track #%u: %u/%u frames per second by its timestamps",
                              track.streamId, num, den);
            }
        }
    }
}

void MatroskaDemuxer::findEnd(EbmlReader& reader) {
    // Stays -1 when no end is found.
    endTime_ = -1;
    // The last cue names a cluster near the end; otherwise the last cluster
    // is searched for backwards from the end of the segment.
    if (cues_.count() != 0 &&
        endFromCluster(reader, static_cast<uint64_t>(segmentStart_) +
                                   cues_[cues_.count() - 1].clusterPosition)) {
        return;
    }
    auto* window = static_cast<uint8_t*>(allocator_->allocate(kEndWindow, 16));
    if (window == nullptr) {
        return;
    }
    const auto start = static_cast<uint64_t>(segmentStart_);
    uint64_t windowEnd = static_cast<uint64_t>(segmentEnd_);
    bool found = false;
    // Searches back at most 32 MiB from the segment end.
    while (!found && windowEnd > start &&
           static_cast<uint64_t>(segmentEnd_) - windowEnd < kEndSearch) {
        // Windows overlap by three bytes so that no identifier is cut.
        const uint64_t windowStart =
            windowEnd - start > kEndWindow ? windowEnd - kEndWindow : start;
        const uint64_t length = windowEnd - windowStart;
        if (!input_->seek(windowStart) ||
            input_->read(window, length) != static_cast<int64_t>(length)) {
            break;
        }
        // Scans the window from its end backwards, so the last candidate is tried first.
        // endFromCluster checks each match by reading the cluster's blocks.
        for (uint64_t at = length; !found && at >= 4; --at) {
            const uint8_t* p = window + at - 4;
            if (p[0] == 0x1F && p[1] == 0x43 && p[2] == 0xB6 && p[3] == 0x75) {
                found = endFromCluster(reader, windowStart + at - 4);
            }
        }
        // The next window ends three bytes into this one, so a four-byte match split between two
        // windows is still found.
        windowEnd = windowStart == start ? start : windowStart + 3;
    }
    allocator_->deallocate(window);
}

bool MatroskaDemuxer::endFromCluster(EbmlReader& reader, uint64_t position) {
    bool endOfClusters = false;
    if (!input_->seek(position) ||
        !clusters_.open(reader, static_cast<uint64_t>(segmentEnd_), openEnded_, endOfClusters)) {
        return false;
    }
    int64_t end = -1;
    // Reads every frame to the end of the clusters; the end is the latest frame end over the known
    // tracks.
    while (clusters_.next(reader, block_, endOfClusters)) {
        MatroskaTrack* track = tracks_.known(block_.track);
        if (track == nullptr) {
            continue;
        }
        // A frame ends when its duration, where known, has passed.
        const uint32_t duration =
            packetDuration(track->duration, block_.data, block_.size) * track->durationUnits;
        int64_t frameEnd = toNanoseconds(block_.timecode);
        // Laces after the first have no timecode of their own and follow on from the previous
        // frame's end, as in readPacket.
        if (block_.lace == 0) {
            track->lastPts = frameEnd;
        } else if (track->lastPts != MatroskaTrack::kNoPts) {
            frameEnd = saturatingAdd(track->lastPts,
                                     rescale(track->lastDuration, track->timeBase, kNanoseconds));
            track->lastPts = frameEnd;
        }
        track->lastDuration = duration;
        end = std::max(end,
                       saturatingAdd(frameEnd, rescale(duration, track->timeBase, kNanoseconds)));
    }
    // lastPts and lastDuration were used for this walk and are reset before packets are read.
    tracks_.resetDurations();
    // Damage on the way, or a false cluster identifier inside a frame, does
    // not give an end.
    if (!endOfClusters || end < 0) {
        return false;
    }
    endTime_ = end;
    VDN_LOG_DEBUG(kModule, "No duration in the file; its last blocks end at %gs", end / 1e9);
    return true;
}

int64_t MatroskaDemuxer::toNanoseconds(int64_t timecode) const {
    const int64_t scale =
        timecodeScale_ > INT64_MAX ? INT64_MAX : static_cast<int64_t>(timecodeScale_);
    int64_t time;
    // Saturates: timecode 1e13 at scale 1e6 would be 1e19 ns, so it gives INT64_MAX.
    if (__builtin_mul_overflow(timecode, scale, &time)) {
        return timecode < 0 ? INT64_MIN : INT64_MAX;
    }
    return time;
}

bool MatroskaDemuxer::readPacket(uint32_t& id, Packet& packet) {
    if (endOfStream_) {
        VDN_LOG_DEBUG(kModule, "End of file reached");
        return false;
    }
    EbmlReader reader(input_);
    for (;;) {
        // After a successful seek, block_ already holds the frame to deliver first.
        if (pendingBlock_) {
            pendingBlock_ = false;
        } else if (!clusters_.next(reader, block_, endOfStream_)) {
            if (endOfStream_) {
                VDN_LOG_DEBUG(kModule, "End of file reached");
            } else {
                VDN_LOG_ERROR(kModule, "Failed to read next block from the input! Corrupted file?");
            }
            return false;
        }
        MatroskaTrack* track = tracks_.find(block_.track);
        if (track == nullptr) {
            // Blocks for which tracks_.find gives no track are dropped.
            continue;
        }
        // Laces after the first follow on from the one before.
        if (block_.lace == 0 || track->lastPts == MatroskaTrack::kNoPts) {
            // The first frame of a block takes its own timecode, converted from nanoseconds into
            // the track's time base.
            packet.pts = rescale(toNanoseconds(block_.timecode), kNanoseconds, track->timeBase);
        } else {
            packet.pts = saturatingAdd(track->lastPts, track->lastDuration);
        }
        packet.dts = packet.pts;
        packet.data = block_.data;
        packet.size = block_.size;
        packet.duration =
            packetDuration(track->duration, block_.data, block_.size) * track->durationUnits;
        packet.flags = block_.keyframe ? uint32_t{PACKET_FLAG_KEYFRAME} : 0;
        packet.trimmedEnd = -1;
        if (block_.discardPadding > 0 && track->audio) {
            // Audio: the block's sound ends that long before its decoded end.
            const int64_t padding = rescale(block_.discardPadding, kNanoseconds, track->timeBase);
            // The trimmed end never lies before pts: pts 0, duration 960 and padding 1000 give 0.
            packet.trimmedEnd = std::max<int64_t>(
                saturatingSub(saturatingAdd(packet.pts, packet.duration), padding), packet.pts);
        }
        track->lastPts = packet.pts;
        track->lastDuration = packet.duration;
        id = track->streamId;
        return true;
    }
}

bool MatroskaDemuxer::seek(int64_t& position) {
    if (input_ == nullptr) {
        position = 0;
        return false;
    }
    // The target in timecode units: 5e9 ns at scale 1e6 gives 5000.
    const uint64_t target = position < 0 ? 0 : static_cast<uint64_t>(position) / timecodeScale_;
    EbmlReader reader(input_);
    uint64_t blockNumber = 1;
    uint64_t clusterPosition = 0;
    if (cues_.count() != 0) {
        const MatroskaCuePoint* cue = cues_.find(target);
        clusterPosition = cue->clusterPosition;
        blockNumber = cue->blockNumber;
        // A cue that points at no cluster discards the whole table, and the seek falls back to
        // walking the clusters.
        if (!holds(reader, clusterPosition, kCluster)) {
            VDN_LOG_INFO(kModule, "The cueing points point at no cluster; seeking walks the "
                                  "clusters instead.");
            cues_.clear();
        }
    }
    if (cues_.count() == 0) {
        clusterPosition = clusterBefore(reader, target);
        blockNumber = 1;
    }
    bool endOfClusters = false;
    bool found =
        clusterPosition < static_cast<uint64_t>(segmentEnd_ - segmentStart_) &&
        input_->seek(static_cast<uint64_t>(segmentStart_) + clusterPosition) &&
        clusters_.open(reader, static_cast<uint64_t>(segmentEnd_), openEnded_, endOfClusters);
    // Cue block numbers count blocks, not the frames of laced ones.
    for (uint64_t n = 0; found && n < blockNumber;) {
        found = clusters_.next(reader, block_, endOfClusters);
        // Counts blocks by their first frame, so block_ ends on the first frame of block number
        // blockNumber; blockNumber 3 stops at the third block.
        n += found && block_.lace == 0 ? 1 : 0;
    }
    if (!found) {
        // The reading point is lost: nothing more is read until a seek
        // succeeds.
        position = 0;
        pendingBlock_ = false;
        endOfStream_ = true;
        return false;
    }
    // Reports the time actually landed on, which may lie before the requested one.
    position = toNanoseconds(block_.timecode);
    tracks_.resetDurations();
    // The next readPacket delivers the frame landed on.
    pendingBlock_ = true;
    endOfStream_ = false;
    return true;
}

uint64_t MatroskaDemuxer::clusterBefore(EbmlReader& reader, uint64_t target) {
    const auto start = static_cast<uint64_t>(segmentStart_);
    const auto end = static_cast<uint64_t>(segmentEnd_);
    // Starts at the first cluster; best stays there when no cluster's timecode is at or below the
    // target.
    uint64_t best = index_[INDEX_CLUSTER];
    uint64_t position = start + best;
    while (position < end && input_->seek(position)) {
        uint32_t id = 0;
        uint64_t size = 0;
        if (!reader.readElementHeaderUpTo(end, id, size) || id != kCluster) {
            break;
        }
        const int64_t data = input_->tell();
        // 0 means the cluster's end is not yet known, and the child walk looks for the next
        // Cluster header.
        uint64_t next =
            size != kEbmlUnknownSize && data >= 0 ? static_cast<uint64_t>(data) + size : 0;
        // The cluster's Timecode comes before its blocks; a cluster of
        // unknown size is walked child by child up to the next one.
        bool timed = false;
        uint64_t timecode = 0;
        // With a known size, the walk stops once the Timecode is read; with an unknown size, it
        // goes on until the next Cluster header or a failure.
        while (!timed || next == 0) {
            const int64_t child = input_->tell();
            uint32_t childId = 0;
            uint64_t childSize = 0;
            if (child < 0 || static_cast<uint64_t>(child) >= end ||
                !reader.readElementHeaderUpTo(end, childId, childSize)) {
                break;
            }
            if (childId == kCluster) {
                next = static_cast<uint64_t>(child);
                break;
            }
            if (childId == kTimecode && !timed) {
                timed = reader.readUnsigned(childSize, timecode);
                if (!timed) {
                    break;
                }
            } else if (childSize == kEbmlUnknownSize || !input_->skip(childSize)) {
                break;
            }
        }
        // Stops at the first cluster later than the target, keeping the one before it.
        if (!timed || timecode > target) {
            break;
        }
        best = position - start;
        // Stops when the next position does not move forward, as with 0 when no next cluster was
        // found.
        if (next <= position) {
            break;
        }
        position = next;
    }
    return best;
}

void MatroskaDemuxer::setStreamEnabled(uint32_t id, bool enabled) {
    tracks_.setStreamEnabled(id, enabled);
}

void MatroskaDemuxer::close() {
    input_ = nullptr;
    // -1 marks that no segment is open.
    segmentStart_ = segmentEnd_ = -1;
    openEnded_ = cut_ = false;
    std::memset(index_, 0, sizeof index_);
    knownMask_ = 0;
    timecodeScale_ = kDefaultTimecodeScale;
    duration_ = 0;
    muxingApp_[0] = writingApp_[0] = '\0';
    tracks_.clear();
    clusters_.reset();
    cues_.clear();
    pendingBlock_ = false;
    // Nothing is read until open succeeds.
    endOfStream_ = true;
    startTime_ = endTime_ = -1;
}

} // namespace Veradin
