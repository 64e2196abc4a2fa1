#pragma once

#include <cstdint>

#include "decoder/AudioDecoder.h"

namespace Veradin {

// Copies interleaved little-endian 32-bit float PCM into planar buffers,
// bit for bit.
class PCMDecoder final : public AudioDecoder {
public:
    // Needs no memory of its own; the allocator is not kept.
    explicit PCMDecoder(Allocator&) : AudioDecoder("pcm") {}

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, AudioBuffer& buffer, bool& full) override;
    bool setPosition(int64_t position) override;

private:
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    // Sample values (all channels together) taken from the current packet.
    uint32_t readIndex_ = 0;
    // Samples per channel written into the current buffer.
    uint32_t writePosition_ = 0;
    int64_t position_ = 0;
};

} // namespace Veradin
