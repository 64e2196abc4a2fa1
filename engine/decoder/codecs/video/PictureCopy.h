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

// Copies a decoded picture into the frame's I420 planes without ever writing
// outside them. The picture's top-left corner goes to the frame's top-left
// corner; what lies beyond the frame is cut, and what the picture does not
// cover (a smaller picture after a size change) is painted black. Chroma
// planes subsampled by `chromaShiftX`/`chromaShiftY` other than 1 (4:2:2,
// 4:4:4) are decimated to 4:2:0.
void copyPicture(Frame& frame, const SourcePlane (&planes)[3], uint32_t chromaShiftX,
                 uint32_t chromaShiftY);

} // namespace Veradin
