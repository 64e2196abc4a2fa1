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

} // namespace Veradin
