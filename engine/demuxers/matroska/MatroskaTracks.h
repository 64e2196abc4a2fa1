#pragma once

#include <cstdint>

#include "demuxers/Demuxer.h"
#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaTrack.h"
#include "memory/Allocator.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// The track table of a Matroska segment: turns the Tracks element into
// stream descriptions and routes block track numbers to streams.
class MatroskaTracks {
public:
    explicit MatroskaTracks(Allocator* allocator);
    MatroskaTracks(const MatroskaTracks&) = delete;
    MatroskaTracks& operator=(const MatroskaTracks&) = delete;

    // Reads the Tracks element at the reader's position, which must end
    // before `segmentEnd` (itself within the input, which bounds every
    // payload read into memory); appends one description per track of a known
    // codec and type (header buffers from the allocator) and one table
    // entry per track. Logs what makes it fail; then the table and the
    // descriptions it appended are left as they were before.
    bool read(EbmlReader& reader, StreamDescriptions& descriptions, uint64_t segmentEnd);

    // The enabled track of a known codec with this track number, or null.
    MatroskaTrack* find(uint32_t number);
    // Sets the flag of the first track of a known codec with this stream id.
    void setStreamEnabled(uint32_t streamId, bool enabled);
    // Forgets every track's previous packet (after a seek).
    void resetDurations();
    void clear() { tracks_.clear(); }

private:
    Allocator* allocator_;
    GrowableArray<MatroskaTrack> tracks_;
};

} // namespace Veradin
