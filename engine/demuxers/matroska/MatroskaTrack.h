#pragma once

#include <cstdint>

#include "demuxers/PacketDurationCalculator.h"
#include "memory/Rational.h"

namespace Veradin {

// One TrackEntry of a Matroska segment: routes the SimpleBlocks of its
// track number to a stream.
struct MatroskaTrack {
    PacketDurationCalculator duration;
    // Audio {1, rate}; video {frame-rate denominator, frame-rate numerator}.
    Rational timeBase;
    uint32_t number;
    // The TrackUID; 0 for a track of unknown codec or type.
    uint32_t streamId;
    // False for a track of unknown codec or type, whose blocks are skipped.
    bool known;
    bool enabled;
};

} // namespace Veradin
