#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/StreamDescription.h"
#include "memory/Allocator.h"

namespace Veradin {

struct OggStream;

// What the Ogg demuxer knows of one codec: how its first packet identifies
// it, how many header packets it has, how they fill the description, and how
// granule positions become timestamps and keyframe marks.
struct OggCodecInfo {
    // Parses header packet `packet.packetno` (0: identification, 1:
    // comments; later ones are only stored). False rejects the stream.
    using HeaderFunction = bool (*)(OggStream& stream, StreamDescription& description,
                                    const ogg_packet& packet, Allocator& allocator);
    // A granule position as a time-base count; also gives the decoding time
    // and whether the packet is a keyframe.
    using GranuleFunction = int64_t (*)(const OggStream& stream, int64_t granule, int64_t* dts,
                                        bool* keyframe);
    // Whether a packet without granule position starts a keyframe.
    using KeyframeTest = bool (*)(const uint8_t* data, uint32_t size);
    // The time-base count of the keyframe that the granule's frame is
    // decoded from, for codecs whose granule carries that distance.
    using KeyframeTimeFunction = int64_t (*)(const OggStream& stream, int64_t granule);

    const char* displayName;
    const uint8_t* magic;
    uint32_t magicLength;
    bool granuleIsSampleCount;
    // The granule position of a stream's last page ends its sound: decoded
    // samples past it are padding (the Vorbis and Opus mappings).
    bool endTrimmed;
    uint32_t headerPackets;
    HeaderFunction header;
    GranuleFunction granule;
    KeyframeTest keyframe;
    // Null for audio and for Theora, whose granule shift bounds the distance.
    KeyframeTimeFunction keyframeTime;
};

// The supported codecs in identification order.
const OggCodecInfo* oggCodecTable();
uint32_t oggCodecCount();

// A logical stream the engine recognises but does not play.
struct OggForeignStream {
    // The codec ("FLAC") or the kind of stream ("Skeleton index").
    const char* name;
    // False for a stream that carries no sound or pictures (an index,
    // subtitles), which playing does not need.
    bool media;
};

// What a first packet the codec table does not match identifies; null
// when it is unknown.
const OggForeignStream* identifyForeignStream(const uint8_t* packet, uint32_t size);

} // namespace Veradin
