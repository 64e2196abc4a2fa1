#pragma once

#include <cstdint>

namespace Veradin {

// The fields of a Speex identification header that the engine uses: the
// header is kSize bytes, starts with "Speex   " and holds little-endian
// 32-bit fields. The one reader of it: the Ogg demuxer describes the stream
// with it, the packet duration calculator times packets and the Speex
// adapter sets up its decoder.
struct SpeexHeader {
    static constexpr uint32_t kSize = 80;

    uint32_t rate = 0;
    uint32_t mode = 0;
    uint32_t modeBitstreamVersion = 0;
    uint32_t channels = 0;
    uint32_t frameSize = 0;
    uint32_t framesPerPacket = 0;
    uint32_t extraHeaders = 0;

    // Reads the fields from the `size` bytes at `data`; false, with the
    // fields unchanged, when `size` is below kSize. The leading text is the
    // caller's to check.
    bool read(const uint8_t* data, uint32_t size);
};

} // namespace Veradin
