#pragma once

#include <cstdint>

namespace Veradin {

// The codecs of the engine; also the keys of the decoder registry.
enum CodecId : uint32_t {
    CODEC_UNKNOWN = 0,
    CODEC_SPEEX = 1,
    CODEC_VORBIS = 2,
    CODEC_OPUS = 3,
    CODEC_PCM = 4,
    CODEC_THEORA = 5,
    CODEC_DIRAC = 6,
    CODEC_VP8 = 7,
    CODEC_VP9 = 8,
};

enum MediaType : uint32_t {
    MEDIA_UNKNOWN = 0,
    MEDIA_AUDIO = 1,
    MEDIA_VIDEO = 2,
};

// Values above CODEC_VP9 count as CODEC_UNKNOWN.
const char* codecShortName(uint32_t codec);
// The name log messages print ("Speex", "VP9", "Unknown").
const char* codecDisplayName(uint32_t codec);
MediaType codecMediaType(uint32_t codec);
// "unknown", "audio" or "video".
const char* mediaTypeName(uint32_t mediaType);
// Nanoseconds of sound a decoder must decode and discard before a point it
// jumps to, so that the sound from that point on is right; 0 where the
// decoder starts cleanly at any packet. Opus: 200 ms. The 80 ms Opus asks
// for at least still leave a 13-channel recording 52 dB from a continuous
// decode after 127 ms; after 200 ms it matches it.
int64_t codecSeekPreRoll(uint32_t codec);

} // namespace Veradin
