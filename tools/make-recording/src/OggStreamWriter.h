#pragma once

#include "Bytes.h"

#include <ogg/ogg.h>

#include <cstdint>

namespace MakeRecording {

// One logical Ogg stream: packets in, pages out, through libogg.
class OggStreamWriter {
public:
    explicit OggStreamWriter(uint32_t serial);
    ~OggStreamWriter();
    OggStreamWriter(const OggStreamWriter&) = delete;
    OggStreamWriter& operator=(const OggStreamWriter&) = delete;

    uint32_t serial() const { return serial_; }

    void packetIn(const Bytes& data, int64_t granule, bool bos, bool eos);
    // A full page by libogg's measure; false when none.
    bool pageOut(ogg_page& page);
    // Whatever is buffered as a page, even if small; false when nothing is buffered.
    bool flush(ogg_page& page);

private:
    uint32_t serial_;
    ogg_stream_state state_;
    int64_t packetNumber_ = 0;
};

} // namespace MakeRecording
