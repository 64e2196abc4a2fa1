#pragma once

#include <cstdint>

#include "demuxers/Demuxer.h"
#include "demuxers/Refusal.h"
#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaTrack.h"
#include "memory/Allocator.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// One frame period of a video description in units of `timeBase` (at
// least 1).
uint32_t framePeriod(const StreamDescription& description, Rational timeBase);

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
    // descriptions it appended are left as they were before. Video without
    // a frame duration is timed in units of `timecodeScale` nanoseconds.
    // Tracks the engine does not play (another codec, encrypted, a damaged
    // codec header) are skipped, and the first such cause is noted in
    // `refusal`.
    bool read(EbmlReader& reader, StreamDescriptions& descriptions, uint64_t segmentEnd,
              uint64_t timecodeScale, Refusal& refusal);

    // The TrackUID of the track of a known codec with this stream id (the
    // stream id itself when there is none).
    uint64_t uid(uint32_t streamId) const;
    // The track of a known codec with this track number, or null.
    MatroskaTrack* known(uint32_t number);
    uint32_t count() const { return tracks_.count(); }
    MatroskaTrack& operator[](uint32_t index) { return tracks_[index]; }
    // The enabled track of a known codec with this track number, or null.
    MatroskaTrack* find(uint32_t number);
    // Sets the flag of the first track of a known codec with this stream id.
    void setStreamEnabled(uint32_t streamId, bool enabled);
    // Forgets every track's previous packet (after a seek or a scan).
    void resetDurations();
    void clear() { tracks_.clear(); }

private:
    // Gives the tracks read from trackBase on whose UID exceeds 32 bits a
    // stream id of their own, in the table and in their descriptions.
    void assignStreamIds(uint32_t trackBase, StreamDescriptions& descriptions,
                         uint32_t descriptionBase);
    bool streamIdUsed(uint32_t streamId) const;

    Allocator* allocator_;
    GrowableArray<MatroskaTrack> tracks_;
};

} // namespace Veradin
