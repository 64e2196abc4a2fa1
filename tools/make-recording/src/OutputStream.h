#pragma once

#include "PacketSequence.h"
#include "StreamEncoder.h"

#include <memory>

namespace MakeRecording {

// A stream as a container writer sees it: its encoder (format, headers, granules), its id
// (Ogg serial number or Matroska TrackUID), its tags and its packets in order.
struct OutputStream {
    std::shared_ptr<StreamEncoder> encoder;
    uint64_t id = 0;
    TagList tags;
    std::unique_ptr<PacketSequence> packets;

    double timeOf(int64_t units) const {
        return static_cast<double>(units) / encoder->format().unitsPerSecond();
    }
};

} // namespace MakeRecording
