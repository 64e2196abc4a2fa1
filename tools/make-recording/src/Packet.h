#pragma once

#include "Bytes.h"

#include <cstdint>
#include <memory>

namespace MakeRecording {

// One coded unit of a stream. Times are in stream units: samples for audio, frames for video.
struct Packet {
    std::shared_ptr<const Bytes> data;
    int64_t pts = 0;
    uint32_t duration = 0;
    bool keyframe = true;
    // Vorbis only: the packet's block size; its duration then depends on the previous packet.
    uint32_t vorbisBlockSize = 0;
};

} // namespace MakeRecording
