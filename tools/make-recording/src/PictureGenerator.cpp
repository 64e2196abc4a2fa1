/*
 * Draws the self-numbering test pictures and reads their number back. draw starts from an I420
 * picture with black luma and neutral chroma. It then paints the 16 index bits as flat cells in
 * the upper half, a moving bar over a grey gradient in the lower half, and a tint over the lower
 * chroma rows. readIndex samples the same cell grid from a decoded luma plane, so both sides must
 * keep the same cell geometry and bit order for a number to survive coding.
 */
#include "PictureGenerator.h"

namespace MakeRecording {

PictureGenerator::PictureGenerator(uint32_t width, uint32_t height)
    : width_(width), height_(height) {}

Picture PictureGenerator::draw(int64_t index) const {
    Picture p;
    p.width = width_;
    p.height = height_;
    p.y.assign(static_cast<size_t>(width_) * height_, 16);
    p.u.assign(static_cast<size_t>(p.chromaWidth()) * p.chromaHeight(), 128);
    p.v.assign(p.u.size(), 128);
    const uint32_t half = height_ / 2;
    // Only the low 16 bits fit the 8 x 2 grid, so index 65536 draws the same as index 0.
    const uint32_t bits = static_cast<uint32_t>(index & 0xFFFF);
    for (uint32_t row = 0; row < half; ++row) {
        const uint32_t cellRow = row * kRows / half;
        for (uint32_t x = 0; x < width_; ++x) {
            // Cell 0 is the top-left cell and carries the most significant bit. At 320 x 240,
            // index 5 whitens cells 13 and 15, which are the sixth and eighth cells of the lower
            // row.
            const uint32_t cell = cellRow * kColumns + x * kColumns / width_;
            const bool set = (bits >> (kColumns * kRows - 1 - cell)) & 1;
            p.y[static_cast<size_t>(row) * width_ + x] = set ? 235 : 16;
        }
    }
    const uint32_t barWidth = width_ / 8 > 0 ? width_ / 8 : 1;
    // The bar moves 4 pixels per picture and wraps around. At width 320 it is 40 pixels wide, and
    // index 100 puts it at x 80 to 119.
    const uint32_t barStart = static_cast<uint32_t>((index * 4) % width_);
    for (uint32_t row = half; row < height_; ++row) {
        for (uint32_t x = 0; x < width_; ++x) {
            const bool bar = (x + width_ - barStart) % width_ < barWidth;
            p.y[static_cast<size_t>(row) * width_ + x] =
                static_cast<uint8_t>(bar ? 200 : 60 + (x * 80) / width_);
        }
    }
    // Chroma row half / 2 lines up with luma row half, so the tint covers the lower half of the
    // picture.
    for (uint32_t row = half / 2; row < p.chromaHeight(); ++row) {
        for (uint32_t x = 0; x < p.chromaWidth(); ++x) {
            p.u[static_cast<size_t>(row) * p.chromaWidth() + x] = 90;
            p.v[static_cast<size_t>(row) * p.chromaWidth() + x] = 170;
        }
    }
    return p;
}

int64_t PictureGenerator::readIndex(const uint8_t* luma, uint32_t width, uint32_t height,
                                    uint32_t stride) {
    const uint32_t half = height / 2;
    const uint32_t cellWidth = width / kColumns;
    const uint32_t cellHeight = half / kRows;
    // Cells smaller than 4 pixels leave too small an inner area to sample, so the picture counts
    // as unreadable.
    if (cellWidth < 4 || cellHeight < 4)
        return -1;
    int64_t index = 0;
    for (uint32_t cell = 0; cell < kColumns * kRows; ++cell) {
        const uint32_t x0 = (cell % kColumns) * width / kColumns;
        const uint32_t y0 = (cell / kColumns) * half / kRows;
        // Average the inner half of the cell, away from edges that coding blurs.
        uint64_t sum = 0, n = 0;
        for (uint32_t y = y0 + cellHeight / 4; y < y0 + cellHeight * 3 / 4; ++y) {
            for (uint32_t x = x0 + cellWidth / 4; x < x0 + cellWidth * 3 / 4; ++x) {
                sum += luma[static_cast<size_t>(y) * stride + x];
                ++n;
            }
        }
        const uint64_t mean = sum / n;
        // A mean between the two levels means the cell was blurred or the picture is not one of
        // these, so no bit is guessed.
        if (mean > 80 && mean < 170)
            return -1;
        index = (index << 1) | (mean >= 170 ? 1 : 0);
    }
    return index;
}

} // namespace MakeRecording
