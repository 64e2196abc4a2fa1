#pragma once

#include <cstdint>

#include "decoder/AudioDecoder.h"
#include "decoder/codecs/audio/AudioBufferFill.h"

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
    bool drain(Packet&, AudioBuffer&, bool&) override { return true; }
    uint32_t finish(Packet& packet) override { return fill_.finish(packet); }
    bool setPosition(int64_t position) override;

private:
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    // Sample frames taken from the current packet, and those it gives.
    uint32_t readIndex_ = 0;
    uint32_t packetFrames_ = 0;
    AudioBufferFill fill_;
};

} // namespace Veradin
