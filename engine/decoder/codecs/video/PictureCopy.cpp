#include "decoder/codecs/video/PictureCopy.h"

#include <algorithm>
#include <cstring>

namespace Veradin {

namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

const uint8_t* rowAt(const SourcePlane& source, uint32_t y) {
    return source.data + static_cast<ptrdiff_t>(y) * source.stride;
}

template <typename Sample> int32_t load(const uint8_t* row, uint32_t x) {
    Sample value;
    std::memcpy(&value, row + static_cast<size_t>(x) * sizeof(Sample), sizeof value);
    return value;
}

uint8_t clampByte(int32_t value) {
    return static_cast<uint8_t>(std::min(std::max(value, 0), 255));
}

// `value` divided by 2^shift, rounded to nearest.
uint8_t rounded(int32_t value, uint32_t shift) {
    return clampByte(shift == 0 ? value : (value + (1 << (shift - 1))) >> shift);
}

// The source samples, along one direction, under frame chroma sample `i`:
// it covers luma samples 2i and 2i+1, a source sample of a plane subsampled
// by `shift` covers 2^shift of them. `last` equals `first` where one sample
// covers both or the picture ends.
struct Span {
    uint32_t first;
    uint32_t last;
};

Span span(uint32_t i, uint32_t shift, uint32_t size) {
    return {(2 * i) >> shift, std::min((2 * i + 1) >> shift, size - 1)};
}

// Frame chroma samples covered by `size` source samples subsampled by
// `shift`.
uint32_t chromaCovered(uint32_t size, uint32_t shift) {
    return ((size << shift) + 1) / 2;
}

// Writes rows [0, rows) of the plane with `writeRow(out, y)`, which fills
// `columns` samples, and paints the rest black.
template <typename WriteRow>
void fillPlane(const Frame::Plane& target, uint32_t columns, uint32_t rows, uint8_t black,
               WriteRow writeRow) {
    for (uint32_t y = 0; y < target.height; ++y) {
        uint8_t* out = target.data + static_cast<size_t>(y) * target.stride;
        uint32_t written = 0;
        if (y < rows) {
            writeRow(out, y);
            written = columns;
        }
        std::memset(out + written, black, target.width - written);
    }
}

template <typename Sample> void copyLuma(const Frame::Plane& target, const SourcePlane& source) {
    const bool present = source.data != nullptr;
    const uint32_t columns = present ? std::min(target.width, source.width) : 0;
    const uint32_t rows = present ? std::min(target.height, source.height) : 0;
    fillPlane(target, columns, rows, kBlackLuma, [&](uint8_t* out, uint32_t y) {
        const uint8_t* in = rowAt(source, y);
        if (sizeof(Sample) == 1) {
            std::memcpy(out, in, columns);
            return;
        }
        for (uint32_t x = 0; x < columns; ++x) {
            out[x] = rounded(load<Sample>(in, x), source.depthShift);
        }
    });
}

// Each frame sample is the mean of the (up to) 2x2 source samples under it:
// four loads, repeated where a span holds one sample, weigh them evenly.
template <typename Sample>
void copyChroma(const Frame::Plane& target, const SourcePlane& source, uint32_t shiftX,
                uint32_t shiftY) {
    const bool present = source.data != nullptr && source.width > 0 && source.height > 0;
    const uint32_t columns =
        present ? std::min(target.width, chromaCovered(source.width, shiftX)) : 0;
    const uint32_t rows =
        present ? std::min(target.height, chromaCovered(source.height, shiftY)) : 0;
    const bool direct = shiftX == 1 && shiftY == 1 && sizeof(Sample) == 1;
    fillPlane(target, columns, rows, kBlackChroma, [&](uint8_t* out, uint32_t y) {
        const Span ys = span(y, shiftY, source.height);
        const uint8_t* top = rowAt(source, ys.first);
        const uint8_t* bottom = rowAt(source, ys.last);
        if (direct) {
            std::memcpy(out, top, columns);
            return;
        }
        for (uint32_t x = 0; x < columns; ++x) {
            const Span xs = span(x, shiftX, source.width);
            const int32_t sum = load<Sample>(top, xs.first) + load<Sample>(top, xs.last) +
                                load<Sample>(bottom, xs.first) + load<Sample>(bottom, xs.last);
            out[x] = rounded(sum, 2 + source.depthShift);
        }
    });
}

// Limited-range BT.601 chroma from full-range G, B and R: the weights scaled
// by 256.
struct Weights {
    int32_t of[3];
};
constexpr Weights kBlueDifference = {{-74, 112, -38}};
constexpr Weights kRedDifference = {{-94, -18, 112}};

// Full-range RGB to limited-range BT.601 YCbCr in 8-bit fixed point (the
// coefficients scaled by 256), as ffmpeg converts gbrp to yuv420p.
template <typename Sample> void convertGbr(Frame& frame, const SourcePlane (&planes)[3]) {
    const SourcePlane& g = planes[0];
    const SourcePlane& b = planes[1];
    const SourcePlane& r = planes[2];
    const bool present = g.data != nullptr && b.data != nullptr && r.data != nullptr;
    const uint32_t width = present ? std::min({g.width, b.width, r.width}) : 0;
    const uint32_t height = present ? std::min({g.height, b.height, r.height}) : 0;
    const uint32_t shift = g.depthShift;

    const Frame::Plane& luma = frame.plane(Frame::Y);
    const uint32_t columns = std::min(luma.width, width);
    const uint32_t rows = std::min(luma.height, height);
    fillPlane(luma, columns, rows, kBlackLuma, [&](uint8_t* out, uint32_t y) {
        const uint8_t* gr = rowAt(g, y);
        const uint8_t* br = rowAt(b, y);
        const uint8_t* rr = rowAt(r, y);
        for (uint32_t x = 0; x < columns; ++x) {
            const int32_t sum =
                66 * load<Sample>(rr, x) + 129 * load<Sample>(gr, x) + 25 * load<Sample>(br, x);
            out[x] = clampByte(rounded(sum, 8 + shift) + 16);
        }
    });

    // Chroma from the mean of the 2x2 RGB samples (the matrix is linear).
    // The offset keeps the sums positive before the shift: 448 times the
    // largest sample stays below 512 times it.
    const uint32_t chromaShift = 10 + shift;
    const int32_t offset = (128 << chromaShift) + (1 << (chromaShift - 1));
    const uint32_t chromaColumns = std::min(frame.plane(Frame::U).width, chromaCovered(width, 0));
    const uint32_t chromaRows = std::min(frame.plane(Frame::U).height, chromaCovered(height, 0));
    for (const Frame::PlaneIndex index : {Frame::U, Frame::V}) {
        const Weights weights = index == Frame::U ? kBlueDifference : kRedDifference;
        fillPlane(frame.plane(index), chromaColumns, chromaRows, kBlackChroma,
                  [&](uint8_t* out, uint32_t y) {
                      const Span ys = span(y, 0, height);
                      const uint8_t* top[3] = {rowAt(g, ys.first), rowAt(b, ys.first),
                                               rowAt(r, ys.first)};
                      const uint8_t* bottom[3] = {rowAt(g, ys.last), rowAt(b, ys.last),
                                                  rowAt(r, ys.last)};
                      for (uint32_t x = 0; x < chromaColumns; ++x) {
                          const Span xs = span(x, 0, width);
                          int32_t value = offset;
                          for (int c = 0; c < 3; ++c) {
                              value += weights.of[c] * (load<Sample>(top[c], xs.first) +
                                                        load<Sample>(top[c], xs.last) +
                                                        load<Sample>(bottom[c], xs.first) +
                                                        load<Sample>(bottom[c], xs.last));
                          }
                          out[x] = clampByte(value >> chromaShift);
                      }
                  });
    }
}

template <typename Sample>
void convert(Frame& frame, const SourcePlane (&planes)[3], uint32_t chromaShiftX,
             uint32_t chromaShiftY, PictureColour colour) {
    if (colour == PictureColour::GBR) {
        convertGbr<Sample>(frame, planes);
        return;
    }
    copyLuma<Sample>(frame.plane(Frame::Y), planes[0]);
    copyChroma<Sample>(frame.plane(Frame::U), planes[1], chromaShiftX, chromaShiftY);
    copyChroma<Sample>(frame.plane(Frame::V), planes[2], chromaShiftX, chromaShiftY);
}

} // namespace

void copyPicture(Frame& frame, const SourcePlane (&planes)[3], uint32_t chromaShiftX,
                 uint32_t chromaShiftY, PictureColour colour) {
    if (planes[0].bytesPerSample == 2) {
        convert<uint16_t>(frame, planes, chromaShiftX, chromaShiftY, colour);
    } else {
        convert<uint8_t>(frame, planes, chromaShiftX, chromaShiftY, colour);
    }
}

} // namespace Veradin
