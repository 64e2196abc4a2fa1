#pragma once

#include <cstdint>

namespace Veradin {

// One frame of a SimpleBlock or of a Block inside a BlockGroup; a laced
// block gives one per lace.
struct MatroskaBlock {
    // Cluster timecode plus the block's relative timecode, timecode units.
    int64_t timecode;
    uint32_t track;
    uint32_t size;
    // Into the cluster reader's block buffer; valid until its next block.
    const uint8_t* data;
    // Index of the frame within its laced block; 0 for the first frame and
    // for an unlaced block, which alone carry the block's own timecode.
    uint32_t lace;
    // Nanoseconds of padding at the end of the block's decoded sound
    // (a BlockGroup's DiscardPadding), carried by its last frame; 0: none.
    int64_t discardPadding;
    bool keyframe;
};

} // namespace Veradin
