#pragma once

#include "Bytes.h"
#include "StreamEncoder.h"

#include <string>

namespace MakeRecording {

// Builds the Vorbis-comment payload used by the comment headers of Speex, Opus, OggPCM and VPX
// streams: vendor length and text, comment count, then "NAME=value" entries.
class VorbisComment {
public:
    static constexpr const char* kVendor = "Veradin make-recording";

    static Bytes build(const Bytes& prefix, const TagList& tags, bool framingBit = false);
};

} // namespace MakeRecording
