#pragma once

#include <cstdint>

#include "decoder/AudioDecoder.h"
#include "decoder/codecs/audio/AudioBufferFill.h"

struct OpusDecoder;

namespace Veradin {

// Decodes Opus at 48 kHz with libopus: a single-stream decoder for mono, a
// multistream decoder built from the OpusHead's streams, coupled streams and
// channel mapping otherwise (one stream, coupled for stereo, for mapping
// family 0, which has no table). The OpusHead's pre-skip samples at the
// start of the stream are discarded and its output gain is applied. Packet
// times and positions count the decoder's output, pre-skip included (Ogg
// granule positions, Matroska block times before the codec delay); buffer
// times are the sound's own, pre-skip excluded. A multistream packet is split
// into its streams' packets and each is decoded by its stream's decoder inside the multistream
// state: libopus's multistream entry point asks the processor for its
// features (CPUID, a trap under virtualisation) twice per packet. A packet
// that does not split cleanly goes to that entry point as it is.
class OpusDecoder final : public AudioDecoder {
public:
    // The decoder state, the mapping and the sample buffer come from
    // `allocator`, which must outlive the adapter.
    explicit OpusDecoder(Allocator& allocator) : AudioDecoder("opus"), allocator_(allocator) {}
    ~OpusDecoder() override { releaseMemory(); }

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, AudioBuffer& buffer, bool& full) override;
    bool drain(Packet& packet, AudioBuffer& buffer, bool& full) override;
    uint32_t finish(Packet& packet) override { return fill_.finish(packet); }
    bool setPosition(int64_t position) override;

private:
    // One elementary stream of a multistream packet.
    struct StreamPart {
        ::OpusDecoder* decoder;
        const uint8_t* packet;
        int32_t size;
        // The plane a mono stream decodes into; -1: into interleaved_.
        int32_t plane;
    };
    // Room for the streams' packets in the standard framing.
    static constexpr uint32_t kSplitCapacity = 16384;

    bool parseHeader(const uint8_t* header, uint32_t size);
    bool openDecoderState();
    bool openStreamParts();
    void releaseMemory();
    // Decodes a multistream packet into the planes; the samples per
    // channel, a negative libopus error, or kNotSplit.
    int decodeStreams(const uint8_t* data, uint32_t size);
    // Splits the packet into parts_; the samples per channel, or kNotSplit.
    int splitStreams(const uint8_t* data, uint32_t size);
    // Copies samples of interleaved_ (`stride` channels) to the planes of the
    // channels that map to decoded channel `source`, ..., `source` + stride - 1.
    void scatter(uint32_t source, uint32_t stride, uint32_t samples);
    // Copies samples of interleaved_, in output channel order as the
    // multistream decoder writes them, to the planes.
    void deinterleave(uint32_t samples);
    // Copies what pcm_ holds into the buffer, as far as it has room.
    void copyOut(Packet& packet, AudioBuffer& buffer, bool& full);
    static constexpr int kNotSplit = -1000;

    Allocator& allocator_;
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    uint32_t streams_ = 0;
    uint32_t coupledStreams_ = 0;
    // Samples per channel to drop at the start, and those still to drop.
    uint32_t preSkip_ = 0;
    uint32_t skipRemaining_ = 0;
    // The header's output gain as an amplitude factor.
    float gain_ = 1.0f;
    // `channels_` bytes: output channel k comes from decoded stream channel
    // mapping_[k] (255: silence).
    uint8_t* mapping_ = nullptr;
    uint32_t maxFrameSamples_ = 0;
    // Planar output of one packet: channel k at k x maxFrameSamples_; then,
    // with more than one channel, room for channels_ interleaved channels.
    float* pcm_ = nullptr;
    float* interleaved_ = nullptr;
    // A single-stream state for mono, a multistream state otherwise.
    void* state_ = nullptr;
    // With more than one channel: streams_ parts, then kSplitCapacity bytes.
    StreamPart* parts_ = nullptr;
    // Samples per channel taken from and present in pcm_.
    uint32_t readIndex_ = 0;
    uint32_t decodedCount_ = 0;
    // Positions are the sound's own, pre-skip excluded.
    AudioBufferFill fill_;
};

} // namespace Veradin
