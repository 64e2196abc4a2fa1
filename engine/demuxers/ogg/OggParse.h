#pragma once

#include <cstdint>
#include <ogg/ogg.h>

#include "demuxers/StreamDescription.h"
#include "demuxers/ogg/OggStream.h"
#include "memory/Allocator.h"

namespace Veradin {

// Header functions of the Ogg codec table: packet 0 is the identification
// header, packet 1 the comment header (none for Dirac); later header packets
// are accepted unparsed. False rejects the stream (or, for the comment
// header, reports missing memory).
bool parseSpeexHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                      Allocator& allocator);
bool parseVorbisHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                       Allocator& allocator);
bool parseOpusHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                     Allocator& allocator);
bool parsePcmHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                    Allocator& allocator);
bool parseTheoraHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                       Allocator& allocator);
bool parseDiracHeader(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                      Allocator& allocator);
bool parseVp8Header(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                    Allocator& allocator);
bool parseVp9Header(OggStream& stream, StreamDescription& description, const ogg_packet& packet,
                    Allocator& allocator);

// Granule functions: the time-base count of a granule position, with the
// decoding time and the keyframe mark when asked for.
int64_t sampleCountGranule(const OggStream& stream, int64_t granule, int64_t* dts, bool* keyframe);
int64_t theoraGranule(const OggStream& stream, int64_t granule, int64_t* dts, bool* keyframe);
int64_t diracGranule(const OggStream& stream, int64_t granule, int64_t* dts, bool* keyframe);
int64_t vpxGranule(const OggStream& stream, int64_t granule, int64_t* dts, bool* keyframe);

// The keyframe a granule's frame is decoded from, as a time-base count.
int64_t diracKeyframeTime(const OggStream& stream, int64_t granule);
int64_t vpxKeyframeTime(const OggStream& stream, int64_t granule);

// Keyframe tests for packets without granule position.
bool isTheoraKeyframe(const uint8_t* data, uint32_t size);
bool isVp8Keyframe(const uint8_t* data, uint32_t size);
bool isVp9Keyframe(const uint8_t* data, uint32_t size);

} // namespace Veradin
