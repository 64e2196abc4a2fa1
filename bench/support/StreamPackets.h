#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demuxers/StreamDescription.h"

namespace VeradinBench {

// Every packet of one stream of a recording, read into memory with the
// engine's demuxer, so that decoders can be timed without the file.
class StreamPackets {
public:
    // The audio or the video stream the data reader would pick; empty when
    // the file has none or cannot be opened.
    bool read(const std::string& path, Veradin::MediaType type);

    // The stream's description; its headers point into this object and the
    // tags are left out.
    Veradin::StreamDescription description() const;
    const std::vector<std::vector<uint8_t>>& packets() const { return packets_; }
    bool empty() const { return packets_.empty(); }

private:
    Veradin::StreamDescription description_{};
    std::vector<std::vector<uint8_t>> headers_;
    std::vector<std::vector<uint8_t>> packets_;
};

} // namespace VeradinBench
