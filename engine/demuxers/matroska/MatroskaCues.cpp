/*
 * Reads a segment's Cues element into an array of cue points that find binary-searches by time.
 * read copies the whole payload into temporary memory, and parse reads it twice through an
 * in-memory stream. The first pass only counts CuePoints, so that the array can be allocated at
 * its exact size. The second pass fills the array through a CueFill that all the child handlers
 * share.
 */
#include "demuxers/matroska/MatroskaCues.h"

#include <cstring>

#include "demuxers/matroska/MatroskaIds.h"
#include "input/MemoryInputStream.h"

namespace Veradin {

namespace {

using namespace MatroskaId;

// Shared by the handlers of the filling pass: the array, the number filled so far, and the point
// being read.
struct CueFill {
    MatroskaCuePoint* points;
    uint64_t count;
    // The cue point being read.
    MatroskaCuePoint point;
    // Set once a CueClusterPosition is seen, since position 0 cannot mark absence.
    bool hasPosition;
};

bool countPoint(EbmlReader& reader, uint64_t size, void* context) {
    // Counting pass: counts the CuePoint and skips its payload.
    ++*static_cast<uint64_t*>(context);
    return reader.input()->skip(size);
}

bool readTime(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readUnsigned(size, static_cast<CueFill*>(context)->point.time);
}

bool readTrack(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readUnsigned(size, static_cast<CueFill*>(context)->point.track);
}

bool readClusterPosition(EbmlReader& reader, uint64_t size, void* context) {
    auto& fill = *static_cast<CueFill*>(context);
    fill.hasPosition = true;
    return reader.readUnsigned(size, fill.point.clusterPosition);
}

bool readBlockNumber(EbmlReader& reader, uint64_t size, void* context) {
    return reader.readUnsigned(size, static_cast<CueFill*>(context)->point.blockNumber);
}

bool readTrackPositions(EbmlReader& reader, uint64_t size, void* context) {
    auto& fill = *static_cast<CueFill*>(context);
    // Defaults for each CueTrackPositions, with block number 1 when none is given. Each one resets
    // these fields, so only the last CueTrackPositions of a point remains.
    fill.point.track = 0;
    fill.point.clusterPosition = 0;
    fill.point.blockNumber = 1;
    fill.hasPosition = false;
    const EbmlReader::Child children[] = {
        {kCueTrack, readTrack, &fill},
        {kCueClusterPosition, readClusterPosition, &fill},
        {kCueBlockNumber, readBlockNumber, &fill},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size);
}

bool readPoint(EbmlReader& reader, uint64_t size, void* context) {
    auto& fill = *static_cast<CueFill*>(context);
    // Cleared so that fields of the previous point do not carry over.
    std::memset(&fill.point, 0, sizeof fill.point);
    fill.hasPosition = false;
    const EbmlReader::Child children[] = {
        {kCueTime, readTime, &fill},
        {kCueTrackPositions, readTrackPositions, &fill},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size) || fill.point.track == 0 || !fill.hasPosition ||
        fill.point.blockNumber == 0) {
        return false;
    }
    // Times must not decrease: the sequence 10, 10, 5 fails at 5.
    if (fill.count != 0 && fill.point.time < fill.points[fill.count - 1].time) {
        return false;
    }
    // The filling pass reads the same payload as the counting pass, so it meets no more CuePoints
    // than were counted.
    fill.points[fill.count++] = fill.point;
    return true;
}

} // namespace

bool MatroskaCues::read(EbmlReader& reader, uint64_t segmentEnd, Allocator& temporary) {
    clear();
    uint32_t id;
    uint64_t size;
    if (!reader.readElementHeader(segmentEnd, id, size) || id != kCues ||
        size == kEbmlUnknownSize) {
        return false;
    }
    InputStream* input = reader.input();
    // One byte is allocated for an empty payload, so a null result means only failure.
    auto* payload = static_cast<uint8_t*>(temporary.allocate(size == 0 ? 1 : size, 16));
    if (payload == nullptr) {
        return false;
    }
    const bool parsed =
        input->read(payload, size) == static_cast<int64_t>(size) && parse(payload, size);
    // The copy is freed whether parsing succeeded or not.
    temporary.deallocate(payload);
    return parsed;
}

bool MatroskaCues::parse(const uint8_t* payload, uint64_t size) {
    MemoryInputStream input(payload, size);
    EbmlReader reader(&input);
    uint64_t points = 0;
    const EbmlReader::Child counting[] = {
        {kCuePoint, countPoint, &points},
        {0, nullptr, nullptr},
    };
    // The count must fit count_.
    if (!reader.parseChildren(counting, size) || points > UINT32_MAX) {
        return false;
    }
    // An empty Cues element is a success and leaves an empty table.
    if (points == 0) {
        return true;
    }
    CueFill fill;
    std::memset(&fill, 0, sizeof fill);
    fill.points =
        static_cast<MatroskaCuePoint*>(allocator_->allocate(points * sizeof(MatroskaCuePoint), 16));
    if (fill.points == nullptr) {
        return false;
    }
    const EbmlReader::Child children[] = {
        {kCuePoint, readPoint, &fill},
        {0, nullptr, nullptr},
    };
    // rewind returns the memory stream to the start for the second pass; any failure or count
    // mismatch frees the array and leaves the table empty.
    if (!input.rewind() || !reader.parseChildren(children, size) || fill.count != points) {
        allocator_->deallocate(fill.points);
        return false;
    }
    points_ = fill.points;
    count_ = static_cast<uint32_t>(points);
    return true;
}

const MatroskaCuePoint* MatroskaCues::find(uint64_t target) const {
    if (count_ == 0) {
        return nullptr;
    }
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(count_) - 1;
    int64_t candidate = 0;
    // candidate remembers the last midpoint below target. For times 0, 10, 20 and target 15, mid 1
    // has time 10 < 15, so lo becomes 2 and the loop ends with the point at 10.
    while (lo < hi) {
        const int64_t mid = (lo + hi) / 2;
        const uint64_t time = points_[mid].time;
        if (time < target) {
            lo = mid + 1;
            candidate = mid;
        } else if (time == target) {
            return &points_[mid];
        } else {
            hi = mid - 1;
        }
    }
    return &points_[candidate];
}

void MatroskaCues::clear() {
    allocator_->deallocate(points_);
    points_ = nullptr;
    count_ = 0;
}

} // namespace Veradin
