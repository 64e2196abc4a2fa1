/*
 * Lays out an I420 picture in one allocator block and hands the block back through the Y plane's
 * pointer, which is the block's start.
 */
#include "memory/Frame.h"

namespace Veradin {

uint64_t Frame::byteSize(uint32_t width, uint32_t height) {
    // The chroma planes use truncated halves, so a 5 x 3 picture takes 15 + 2 * (2 * 1) = 19
    // bytes.
    return static_cast<uint64_t>(width) * height +
           2 * (static_cast<uint64_t>(width / 2) * (height / 2));
}

bool Frame::allocate(uint32_t width, uint32_t height) {
    auto* block = static_cast<uint8_t*>(allocator_->allocate(byteSize(width, height), 16));
    if (block == nullptr) {
        return false;
    }
    // The old block is released only after the new one is obtained, so a failed call leaves the
    // previous picture intact.
    release();
    const uint32_t cw = width / 2;
    const uint32_t ch = height / 2;
    const uint64_t lumaBytes = static_cast<uint64_t>(width) * height;
    const uint64_t chromaBytes = static_cast<uint64_t>(cw) * ch;
    planes_[Y] = Plane{block, width, height, width};
    planes_[U] = Plane{block + lumaBytes, cw, ch, cw};
    planes_[V] = Plane{block + lumaBytes + chromaBytes, cw, ch, cw};
    return true;
}

void Frame::release() {
    if (planes_[Y].data != nullptr) {
        allocator_->deallocate(planes_[Y].data);
    }
    for (Plane& plane : planes_) {
        plane = Plane{};
    }
}

} // namespace Veradin
