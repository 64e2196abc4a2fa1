#pragma once

#include <cstdint>

#include "demuxers/matroska/EbmlReader.h"
#include "memory/Allocator.h"

namespace Veradin {

// One cue point: where the block at a time starts.
struct MatroskaCuePoint {
    // Timecode units.
    uint64_t time;
    uint64_t track;
    // Relative to the segment data start.
    uint64_t clusterPosition;
    // Counting the cluster's blocks from 1.
    uint64_t blockNumber;
};

// The cue table of a segment, in file order and ascending in time.
class MatroskaCues {
public:
    explicit MatroskaCues(Allocator* allocator) : allocator_(allocator) {}
    ~MatroskaCues() { clear(); }
    MatroskaCues(const MatroskaCues&) = delete;
    MatroskaCues& operator=(const MatroskaCues&) = delete;

    // Reads the Cues element at the reader's position (ending before
    // `segmentEnd`), parsing its payload from one copy in `temporary`
    // memory. Fails, leaving the table empty, for a damaged element, a cue
    // point without track, cluster position or with block number 0, or
    // times that go backwards.
    bool read(EbmlReader& reader, uint64_t segmentEnd, Allocator& temporary);

    // The cue point to start from for `target` (timecode units): the one
    // whose time equals it when the binary search meets it, else the last
    // one below it that the search passed, else the first; null for an
    // empty table.
    const MatroskaCuePoint* find(uint64_t target) const;

    void clear();
    uint32_t count() const { return count_; }
    const MatroskaCuePoint& operator[](uint32_t i) const { return points_[i]; }

private:
    bool parse(const uint8_t* payload, uint64_t size);

    Allocator* allocator_;
    MatroskaCuePoint* points_ = nullptr;
    uint32_t count_ = 0;
};

} // namespace Veradin
