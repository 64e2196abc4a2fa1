/*
 * VP8 decoder, reusing VPXDecoder's shared setup; it overrides only open and close.
 */
#pragma once

#include "decoder/codecs/video/VPXDecoder.h"

namespace Veradin {

// Decodes VP8 with libvpx.
class VP8Decoder final : public VPXDecoder {
public:
    explicit VP8Decoder(Allocator& allocator) : VPXDecoder("vp8", allocator) {}

    bool open(const StreamDescription& description) override;
    void close() override;
};

} // namespace Veradin
