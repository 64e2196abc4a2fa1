#include "demuxers/matroska/MatroskaDemuxer.h"

#include <cstring>

#include "demuxers/matroska/EbmlHeader.h"
#include "demuxers/matroska/MatroskaTags.h"
#include "logging/Log.h"
#include "memory/EngineAllocators.h"
#include "memory/Rational.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Matroska demuxer";

constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kSeekHead = 0x114D9B74;
constexpr uint32_t kSeek = 0x4DBB;
constexpr uint32_t kSeekId = 0x53AB;
constexpr uint32_t kSeekPosition = 0x53AC;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimecodeScale = 0x2AD7B1;
constexpr uint32_t kDuration = 0x4489;
constexpr uint32_t kMuxingApp = 0x4D80;
constexpr uint32_t kWritingApp = 0x5741;

// The indexed elements in the bit order of the seek index.
constexpr uint32_t kIndexedIds[] = {kInfo, 0x1654AE6B, 0x1F43B675, 0x1254C367, 0x1C53BB6B};
constexpr uint32_t kAllKnown = 0x1F;
constexpr uint32_t kRequired = 0x7;

constexpr uint64_t kDefaultTimecodeScale = 1000000;

struct SeekEntry {
    uint32_t id;
    uint64_t position;
};

// The seek index: positions relative to the segment data start and the
// mask of those known.
struct SeekIndex {
    uint64_t* positions;
    uint32_t* known;
};

// Records the position of an indexed element unless it is known already.
void recordPosition(SeekIndex index, uint32_t id, uint64_t position) {
    for (uint32_t i = 0; i < sizeof kIndexedIds / sizeof kIndexedIds[0]; ++i) {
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
    seekHead.entry = SeekEntry{0, 0};
    const EbmlReader::Child children[] = {
        {kSeekId, readSeekId, &seekHead.entry},
        {kSeekPosition, readSeekPosition, &seekHead.entry},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size)) {
        return false;
    }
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
    return reader.readUnsigned(size, info.timecodeScale) && info.timecodeScale != 0;
}

bool readDuration(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readFloat(size, static_cast<InfoContext*>(context)->duration);
}

bool readMuxingApp(EbmlReader& reader, uint64_t size, void* context) {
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
    input_ = input;
    EbmlReader reader(input);
    EbmlHeader header;
    if (!header.read(reader, UINT64_MAX) || !header.readable()) {
        close();
        return false;
    }
    VDN_LOG_DEBUG(kModule, "Input stream contains %s version %u data",
                  header.docType == EbmlHeader::DOC_WEBM ? "WebM" : "Matroska",
                  static_cast<unsigned>(header.docTypeVersion));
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
    if (!seekToIndexed(INDEX_TRACKS) || !tracks_.read(reader, streams, segmentEnd)) {
        VDN_LOG_ERROR(kModule, "Failed to read track information!");
        return false;
    }
    // Outside the engine's lifetime (tools, tests) there is no shared ring.
    Allocator* temporary = sharedRingAllocator();
    if (temporary == nullptr) {
        temporary = allocator_;
    }
    if (known(INDEX_TAGS) &&
        (!seekToIndexed(INDEX_TAGS) ||
         !readMatroskaTags(reader, streams, base, segmentEnd, *allocator_, *temporary))) {
        VDN_LOG_ERROR(kModule, "Failed to read tags!");
        return false;
    }
    if (known(INDEX_CUES) &&
        (!seekToIndexed(INDEX_CUES) || !cues_.read(reader, segmentEnd, *temporary))) {
        VDN_LOG_ERROR(kModule, "Failed to read cueing points!");
        return false;
    }
    bool endOfClusters = false;
    if (!seekToIndexed(INDEX_CLUSTER) || !clusters_.open(reader, segmentEnd, endOfClusters)) {
        VDN_LOG_ERROR(kModule, "Failed to read first cluster!");
        return false;
    }
    startTime_ = toNanoseconds(static_cast<int64_t>(
        clusters_.clusterTimecode() > INT64_MAX ? INT64_MAX : clusters_.clusterTimecode()));
    return true;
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
        if (!reader.readElementHeader(static_cast<uint64_t>(inputSize), id, size)) {
            VDN_LOG_ERROR(kModule, "Failed to read segment header info!");
            return false;
        }
        if (id == kSegment) {
            break;
        }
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
    segmentEnd_ = size == kEbmlUnknownSize ? inputSize : segmentStart_ + static_cast<int64_t>(size);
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
    while (position < segmentEnd && knownMask_ != kAllKnown) {
        uint32_t id;
        uint64_t size;
        if (!reader.readElementHeader(segmentEnd, id, size)) {
            VDN_LOG_ERROR(kModule, "Failed to read element header!");
            return false;
        }
        if (first && id == kSeekHead) {
            if (!readSeekHead(reader, size)) {
                VDN_LOG_ERROR(kModule, "Failed to read seek head element!");
                return false;
            }
        } else {
            recordPosition(SeekIndex{index_, &knownMask_}, id, position - segmentStart);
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
    if (position > segmentEnd) {
        VDN_LOG_ERROR(kModule, "Run over the segment end while scanning the file!");
        return false;
    }
    return (knownMask_ & kRequired) == kRequired;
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
    endTime_ = !(end > 0) ? 0 : end >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(end);
    VDN_LOG_DEBUG(kModule, "Duration %gs, writing app %s, muxing app %s", endTime_ / 1e9,
                  writingApp_, muxingApp_);
    return true;
}

int64_t MatroskaDemuxer::toNanoseconds(int64_t timecode) const {
    const int64_t scale =
        timecodeScale_ > INT64_MAX ? INT64_MAX : static_cast<int64_t>(timecodeScale_);
    int64_t time;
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
            continue;
        }
        packet.pts = packet.dts =
            rescale(toNanoseconds(block_.timecode), kNanoseconds, track->timeBase);
        packet.data = block_.data;
        packet.size = block_.size;
        packet.duration = packetDuration(track->duration, block_.data, block_.size);
        packet.flags = block_.keyframe ? uint32_t{PACKET_FLAG_KEYFRAME} : 0;
        id = track->streamId;
        return true;
    }
}

bool MatroskaDemuxer::seek(int64_t& position) {
    if (input_ == nullptr) {
        position = 0;
        return false;
    }
    uint64_t clusterPosition = index_[INDEX_CLUSTER];
    uint64_t blockNumber = 1;
    if (cues_.count() != 0) {
        const uint64_t target = position < 0 ? 0 : static_cast<uint64_t>(position) / timecodeScale_;
        const MatroskaCuePoint* cue = cues_.find(target);
        clusterPosition = cue->clusterPosition;
        blockNumber = cue->blockNumber;
    }
    EbmlReader reader(input_);
    bool endOfClusters = false;
    bool found = clusterPosition < static_cast<uint64_t>(segmentEnd_ - segmentStart_) &&
                 input_->seek(static_cast<uint64_t>(segmentStart_) + clusterPosition) &&
                 clusters_.open(reader, static_cast<uint64_t>(segmentEnd_), endOfClusters);
    for (uint64_t n = 0; found && n < blockNumber; ++n) {
        found = clusters_.next(reader, block_, endOfClusters);
    }
    if (!found) {
        // The reading point is lost: nothing more is read until a seek
        // succeeds.
        position = 0;
        pendingBlock_ = false;
        endOfStream_ = true;
        return false;
    }
    position = toNanoseconds(block_.timecode);
    tracks_.resetDurations();
    pendingBlock_ = true;
    endOfStream_ = false;
    return true;
}

void MatroskaDemuxer::setStreamEnabled(uint32_t id, bool enabled) {
    tracks_.setStreamEnabled(id, enabled);
}

void MatroskaDemuxer::close() {
    input_ = nullptr;
    segmentStart_ = segmentEnd_ = -1;
    std::memset(index_, 0, sizeof index_);
    knownMask_ = 0;
    timecodeScale_ = kDefaultTimecodeScale;
    duration_ = 0;
    muxingApp_[0] = writingApp_[0] = '\0';
    tracks_.clear();
    clusters_.reset();
    cues_.clear();
    pendingBlock_ = false;
    endOfStream_ = true;
    startTime_ = endTime_ = -1;
}

} // namespace Veradin
