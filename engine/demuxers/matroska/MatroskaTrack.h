#pragma once

#include <cstdint>

#include "demuxers/PacketDurationCalculator.h"
#include "memory/Rational.h"

namespace Veradin {

// One TrackEntry of a Matroska segment: routes the blocks of its track
// number to a stream.
struct MatroskaTrack {
    // No packet delivered since the start or the last seek.
    static constexpr int64_t kNoPts = INT64_MIN;

    PacketDurationCalculator duration;
    // Audio {1, rate}; video {frame-rate denominator, frame-rate numerator},
    // or the timecode unit for video timed by its blocks.
    Rational timeBase;
    // Time base units per unit of the duration calculator: 1, or a frame
    // period in timecode units.
    uint32_t durationUnits;
    uint32_t number;
    // The TrackUID, which tags name the track by.
    uint64_t uid;
    // The TrackUID where it fits in 32 bits, else a number no other track
    // uses; 0 for a track of unknown codec or type.
    uint32_t streamId;
    // The last packet's time (time base units) and duration, which time
    // the following laces of its block.
    int64_t lastPts;
    uint32_t lastDuration;
    // False for a track of unknown codec or type, whose blocks are skipped.
    bool known;
    bool audio;
    // Video with neither frame duration nor frame rate: the rate is
    // estimated from its first blocks' times.
    bool rateFromBlocks;
    bool enabled;
};

} // namespace Veradin
