#pragma once

#include <cstddef>
#include <cstdint>

#include "memory/Frame.h"

namespace Veradin {

// One plane of a decoded picture as a codec library holds it, starting at the
// top-left sample of the region to show.
struct SourcePlane {
    const uint8_t* data;
    // Bytes from one row to the next; negative for pictures stored bottom-up.
    ptrdiff_t stride;
    // Samples and rows available from `data` rightwards and downwards.
    uint32_t width;
    uint32_t height;
    // 1, or 2 for samples above 8 bits (native byte order).
    uint32_t bytesPerSample;
    // Right shift that brings a sample to 8 bits.
    uint32_t depthShift;
};

// What the three source planes hold.
enum class PictureColour {
    // Y, Cb and Cr, in any range and matrix: kept as they are.
    YCbCr,
    // Full-range green, blue and red, all three unsubsampled: turned into
    // limited-range BT.601 Y, Cb and Cr.
    GBR,
};

// Converts a decoded picture into the frame's 8-bit I420 planes without
// ever writing outside them or allocating. The picture's top-left corner
// goes to the frame's top-left corner; what lies beyond the frame is cut,
// and what the picture does not cover (a smaller picture after a size
// change) is painted black. Chroma planes subsampled by
// `chromaShiftX`/`chromaShiftY` other than 1 (4:4:4, 4:2:2, 4:4:0) are
// averaged down to 4:2:0 over the luma area each frame chroma sample
// covers; samples above 8 bits are rounded to 8.
void copyPicture(Frame& frame, const SourcePlane (&planes)[3], uint32_t chromaShiftX,
                 uint32_t chromaShiftY, PictureColour colour = PictureColour::YCbCr);

} // namespace Veradin
