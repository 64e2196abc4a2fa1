#pragma once

#include <cstdint>
#include <theora/theoradec.h>

#include "decoder/VideoDecoder.h"

namespace Veradin {

// Decodes Theora with libtheora, which owns its memory. Every packet gives one
// picture; the visible picture (the header's picture region inside the coded
// frame) is placed at the frame's top-left corner.
class TheoraDecoder final : public VideoDecoder {
public:
    // The library allocates for itself; the allocator is not kept.
    explicit TheoraDecoder(Allocator&) : VideoDecoder("theora") {}
    ~TheoraDecoder() override;

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, Frame& frame, bool& full) override;
    bool setPosition(int64_t position) override;

private:
    bool checkHeader(const th_info& info, const StreamDescription& description) const;
    bool checkFrameRate(const th_info& info, const StreamDescription& description) const;

    th_dec_ctx* context_ = nullptr;
    uint32_t fpsNum_ = 0;
    uint32_t fpsDen_ = 0;
    // The visible region of the coded frame and the chroma subsampling.
    uint32_t pictureX_ = 0;
    uint32_t pictureY_ = 0;
    uint32_t pictureWidth_ = 0;
    uint32_t pictureHeight_ = 0;
    uint32_t chromaShiftX_ = 1;
    uint32_t chromaShiftY_ = 1;
    int64_t counter_ = 0;
};

} // namespace Veradin
