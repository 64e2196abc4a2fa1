#pragma once

#include <vorbis/codec.h>

#include "BareDecoder.h"

namespace VeradinBench {

// libvorbis synthesis, each packet's samples read out as they come.
class BareVorbisDecoder : public BareDecoder {
public:
    ~BareVorbisDecoder() override;
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    bool infoReady_ = false;
    bool dspReady_ = false;
};

} // namespace VeradinBench
