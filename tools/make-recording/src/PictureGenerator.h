#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MakeRecording {

// One I420 picture: planes stored one after the other, chroma at half size (rounded up).
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> y, u, v;
    uint32_t chromaWidth() const { return (width + 1) / 2; }
    uint32_t chromaHeight() const { return (height + 1) / 2; }
};

// Draws test pictures that carry their own index. The upper half is a grid of 8 x 2 cells, each
// black (luma 16) or white (luma 235) for one bit of the 16-bit index, most significant bit first,
// row by row; the cells are large and flat so the bits survive lossy coding. The lower half is a
// coloured bar that moves one step per picture, to give the encoders motion to code.
class PictureGenerator {
public:
    static constexpr uint32_t kColumns = 8;
    static constexpr uint32_t kRows = 2;

    PictureGenerator(uint32_t width, uint32_t height);

    Picture draw(int64_t index) const;

    // Reads the index back from a luma plane (decoded picture); returns -1 for an unreadable one.
    static int64_t readIndex(const uint8_t* luma, uint32_t width, uint32_t height, uint32_t stride);

private:
    uint32_t width_;
    uint32_t height_;
};

} // namespace MakeRecording
