#pragma once

#include <opus/opus_multistream.h>
#include <vector>

#include "BareDecoder.h"

namespace VeradinBench {

// libopus's multistream decoder at 48 kHz, set up from the OpusHead header
// (mapping family 0 as one stream, coupled when stereo).
class BareOpusDecoder : public BareDecoder {
public:
    ~BareOpusDecoder() override;
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    OpusMSDecoder* decoder_ = nullptr;
    std::vector<float> pcm_;
};

} // namespace VeradinBench
