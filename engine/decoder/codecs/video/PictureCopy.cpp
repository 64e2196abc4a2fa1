#include "decoder/codecs/video/PictureCopy.h"

#include <algorithm>
#include <cstring>

namespace Veradin {

namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

uint8_t sampleAt(const SourcePlane& source, uint32_t x, uint32_t y) {
    const uint8_t* row = source.data + static_cast<ptrdiff_t>(y) * source.stride;
    if (source.bytesPerSample == 2) {
        uint16_t value;
        std::memcpy(&value, row + static_cast<size_t>(x) * 2, sizeof value);
        return static_cast<uint8_t>(std::min<uint32_t>(value >> source.depthShift, 255));
    }
    return row[x];
}

// Frame sample (x, y) comes from source sample (x * stepX, y * stepY).
void copyPlane(const Frame::Plane& target, const SourcePlane& source, uint32_t stepX,
               uint32_t stepY, uint8_t black) {
    const bool direct = stepX == 1 && stepY == 1 && source.bytesPerSample == 1;
    const uint32_t columns =
        source.data == nullptr ? 0 : std::min(target.width, (source.width + stepX - 1) / stepX);
    const uint32_t rows =
        source.data == nullptr ? 0 : std::min(target.height, (source.height + stepY - 1) / stepY);
    for (uint32_t y = 0; y < target.height; ++y) {
        uint8_t* out = target.data + static_cast<size_t>(y) * target.stride;
        uint32_t written = 0;
        if (y < rows) {
            written = columns;
            if (direct) {
                std::memcpy(out, source.data + static_cast<ptrdiff_t>(y) * source.stride, columns);
            } else {
                for (uint32_t x = 0; x < columns; ++x) {
                    out[x] = sampleAt(source, x * stepX, y * stepY);
                }
            }
        }
        std::memset(out + written, black, target.width - written);
    }
}

} // namespace

void copyPicture(Frame& frame, const SourcePlane (&planes)[3], uint32_t chromaShiftX,
                 uint32_t chromaShiftY) {
    // A frame chroma sample covers 2x2 luma samples, a source one
    // 2^shift of them in each direction.
    const uint32_t stepX = chromaShiftX >= 1 ? 1 : 2;
    const uint32_t stepY = chromaShiftY >= 1 ? 1 : 2;
    copyPlane(frame.plane(Frame::Y), planes[0], 1, 1, kBlackLuma);
    copyPlane(frame.plane(Frame::U), planes[1], stepX, stepY, kBlackChroma);
    copyPlane(frame.plane(Frame::V), planes[2], stepX, stepY, kBlackChroma);
}

} // namespace Veradin
