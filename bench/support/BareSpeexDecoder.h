#pragma once

#include <speex/speex_bits.h>
#include <vector>

#include "BareDecoder.h"

namespace VeradinBench {

// libspeex. One channel: the header's frames per packet. More channels: the
// courtroom framing, one frame per channel in each packet, each after its
// 32-bit little-endian byte count.
class BareSpeexDecoder : public BareDecoder {
public:
    BareSpeexDecoder();
    ~BareSpeexDecoder() override;
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    std::vector<void*> states_;
    std::vector<float> pcm_;
    SpeexBits bits_;
    uint32_t frameSize_ = 0;
    uint32_t framesPerPacket_ = 1;
};

} // namespace VeradinBench
