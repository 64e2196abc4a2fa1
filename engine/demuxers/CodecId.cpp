/*
 * Looks up a codec id's short name, display name and media type in one table indexed by the id,
 * with out-of-range ids mapped to the first row; also names media types.
 */
#include "demuxers/CodecId.h"

namespace Veradin {

namespace {

struct CodecInfo {
    const char* shortName;
    const char* displayName;
    MediaType mediaType;
};

// Rows are indexed by CodecId value, so their order must match the enum.
constexpr CodecInfo kCodecs[] = {
    {"unknown", "Unknown", MEDIA_UNKNOWN}, {"speex", "Speex", MEDIA_AUDIO},
    {"vorbis", "Vorbis", MEDIA_AUDIO},     {"opus", "Opus", MEDIA_AUDIO},
    {"pcm", "PCM", MEDIA_AUDIO},           {"theora", "Theora", MEDIA_VIDEO},
    {"dirac", "Dirac", MEDIA_VIDEO},       {"vp8", "VP8", MEDIA_VIDEO},
    {"vp9", "VP9", MEDIA_VIDEO},
};

const CodecInfo& infoOf(uint32_t codec) {
    // For example, codec 9 or above reads row 0, "unknown".
    return kCodecs[codec <= CODEC_VP9 ? codec : 0];
}

} // namespace

const char* codecShortName(uint32_t codec) {
    return infoOf(codec).shortName;
}

const char* codecDisplayName(uint32_t codec) {
    return infoOf(codec).displayName;
}

MediaType codecMediaType(uint32_t codec) {
    return infoOf(codec).mediaType;
}

const char* mediaTypeName(uint32_t mediaType) {
    switch (mediaType) {
    case MEDIA_AUDIO:
        return "audio";
    case MEDIA_VIDEO:
        return "video";
    default:
        return "unknown";
    }
}

} // namespace Veradin
