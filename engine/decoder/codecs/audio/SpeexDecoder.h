#pragma once

#include <cstdint>
#include <speex/speex.h>
#include <speex/speex_bits.h>
#include <speex/speex_stereo.h>

#include "decoder/AudioDecoder.h"
#include "decoder/codecs/audio/AudioBufferFill.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// Decodes Speex with libspeex. A stream of more than one channel normally
// carries the recorder's framing: each packet holds, per channel in order, a
// 32-bit little-endian byte count and that channel's own Speex frame, decoded
// by a state of its own. A mono stream, and a stereo packet that does not
// fit that framing exactly, is standard Speex (stereo as intensity stereo).
class SpeexDecoder final : public AudioDecoder {
public:
    // The state and bit-reader arrays and the sample buffers come from
    // `allocator`, which must outlive the adapter.
    explicit SpeexDecoder(Allocator& allocator);
    ~SpeexDecoder() override { releaseMemory(); }

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, AudioBuffer& buffer, bool& full) override;
    bool drain(Packet&, AudioBuffer&, bool&) override { return true; }
    uint32_t finish(Packet& packet) override { return fill_.finish(packet); }
    bool setPosition(int64_t position) override;

private:
    bool createChannelDecoders(int mode);
    // Sets the rate of a channel's state and, for intensity stereo, the
    // stereo handler of the first.
    void configureState(uint32_t channel);
    // Reads and decodes one packet into decoded_; false when it holds nothing.
    bool decodePacket(const uint8_t* data, uint32_t size);
    void decodeStandard(const uint8_t* data, uint32_t size);
    void decodeChannelFrame(uint32_t channel);
    void releaseMemory();

    Allocator& allocator_;
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    uint32_t frameSize_ = 0;
    // Frames per packet of standard Speex; the recorder's framing has one.
    uint32_t framesPerPacket_ = 1;
    const SpeexMode* mode_ = nullptr;
    GrowableArray<void*> states_;
    GrowableArray<SpeexBits> bits_;
    // Intensity stereo of a standard stereo stream; null otherwise.
    SpeexStereoState* stereo_ = nullptr;
    // Planar, channel k at k x frameSize_ x framesPerPacket_, in 16-bit
    // sample scale.
    float* decoded_ = nullptr;
    // Interleaved output of one intensity-stereo frame.
    float* stereoFrame_ = nullptr;
    // Samples per channel present in and taken from decoded_.
    uint32_t decodedCount_ = 0;
    uint32_t readIndex_ = 0;
    AudioBufferFill fill_;
};

} // namespace Veradin
