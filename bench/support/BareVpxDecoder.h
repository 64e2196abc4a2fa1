#pragma once

#include <vpx/vpx_decoder.h>

#include "BareDecoder.h"

namespace VeradinBench {

// libvpx (VP8 or VP9) with as many threads as the engine's adapter gives it:
// one less than the processors.
class BareVpxDecoder : public BareDecoder {
public:
    explicit BareVpxDecoder(vpx_codec_iface_t* codec) : codec_(codec) {}
    ~BareVpxDecoder() override;
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    vpx_codec_iface_t* codec_;
    vpx_codec_ctx_t context_{};
    bool ready_ = false;
};

} // namespace VeradinBench
