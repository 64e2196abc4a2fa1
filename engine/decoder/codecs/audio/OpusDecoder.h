#pragma once

#include <cstdint>

#include "decoder/AudioDecoder.h"

namespace Veradin {

// Decodes Opus at 48 kHz with libopus: a single-stream decoder for mono, a
// multistream decoder built from the OpusHead's streams, coupled streams and
// channel mapping otherwise.
class OpusDecoder final : public AudioDecoder {
public:
    // The decoder state, the mapping and the sample buffer come from
    // `allocator`, which must outlive the adapter.
    explicit OpusDecoder(Allocator& allocator) : AudioDecoder("opus"), allocator_(allocator) {}
    ~OpusDecoder() override { releaseMemory(); }

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, AudioBuffer& buffer, bool& full) override;
    bool setPosition(int64_t position) override;

private:
    bool parseHeader(const uint8_t* header, uint32_t size);
    bool openDecoderState();
    void releaseMemory();

    Allocator& allocator_;
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    uint32_t streams_ = 0;
    uint32_t coupledStreams_ = 0;
    // `channels_` bytes: output channel k comes from decoded stream channel
    // mapping_[k] (255: silence).
    uint8_t* mapping_ = nullptr;
    uint32_t maxFrameSamples_ = 0;
    // Interleaved output of one packet, channels_ x maxFrameSamples_.
    float* pcm_ = nullptr;
    // A single-stream state for mono, a multistream state otherwise.
    void* state_ = nullptr;
    // Samples per channel taken from and present in pcm_.
    uint32_t readIndex_ = 0;
    uint32_t decodedCount_ = 0;
    uint32_t writePosition_ = 0;
    int64_t position_ = 0;
};

} // namespace Veradin
