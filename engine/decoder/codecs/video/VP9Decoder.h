/*
 * VP9 decoder, reusing VPXDecoder's shared setup; it overrides only open and close.
 */
#pragma once

#include "decoder/codecs/video/VPXDecoder.h"

namespace Veradin {

// Decodes VP9 with libvpx.
class VP9Decoder final : public VPXDecoder {
public:
    explicit VP9Decoder(Allocator& allocator) : VPXDecoder("vp9", allocator) {}

    bool open(const StreamDescription& description) override;
    void close() override;
};

} // namespace Veradin
