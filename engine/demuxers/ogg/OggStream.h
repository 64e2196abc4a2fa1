#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/PacketDurationCalculator.h"
#include "memory/Rational.h"

namespace Veradin {

struct OggCodecInfo;

// The demuxer's record of one identified logical stream. A plain value: the
// libogg state holds only pointers to its own heap buffers, so records may
// be moved bytewise as their array grows.
struct OggStream {
    const OggCodecInfo* codec;
    ogg_stream_state state;
    // Audio {1, rate}; video {frame-rate denominator, frame-rate numerator}.
    Rational timeBase;
    // Expected timestamps of the next packet in time-base units; -1 unknown.
    int64_t nextPts;
    int64_t nextDts;
    // Theora's keyframe granule shift, 22 for Dirac, otherwise 0.
    uint32_t granuleShift;
    // Theora: 1 when the bitstream version is above 3.2.0.
    uint32_t frameOffset;
    PacketDurationCalculator duration;
    uint32_t headerCount;
    // The stream id: its serial number in the first link.
    uint32_t serial;
    // The serial number of its pages in the link being read.
    uint32_t pageSerial;
    // In a chained file: where the link's granule count 0 lies on the file's
    // time line, in time-base units.
    int64_t linkOffset;
    bool enabled;
    // The link being read does not continue the stream.
    bool ended;
    // A gap was seen and the next delivered packet must carry the flag.
    bool discontinuity;
    // Set by a header function that rejects a well-formed header describing
    // what the engine does not play (a static text naming it).
    const char* unsupported;
    // The identification header's size and checksum, which tell a repeated
    // one from that of a new link.
    uint32_t identificationSize;
    uint32_t identificationSum;
    // Header packets of a repeated identification to drop before data.
    uint32_t repeatedHeaders;
    bool repeatNoted;
};

} // namespace Veradin
