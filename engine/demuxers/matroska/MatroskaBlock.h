#pragma once

#include <cstdint>

namespace Veradin {

// The frame of one SimpleBlock.
struct MatroskaBlock {
    // Cluster timecode plus the block's relative timecode, timecode units.
    int64_t timecode;
    uint32_t track;
    uint32_t size;
    // Into the cluster reader's block buffer; valid until its next block.
    const uint8_t* data;
    bool keyframe;
};

} // namespace Veradin
