#pragma once

#include <cstdint>

#include "memory/Allocator.h"

namespace Veradin {

// One decoded I420 picture in one block: the Y plane (width x height, stride
// width), then U and V ((width / 2) x (height / 2) each, stride width / 2).
class Frame {
public:
    struct Plane {
        uint8_t* data;
        uint32_t width;
        uint32_t height;
        uint32_t stride;
    };
    enum PlaneIndex { Y, U, V };

    explicit Frame(Allocator* allocator) : allocator_(allocator) {}
    ~Frame() { release(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Bytes of a picture of this size.
    static uint64_t byteSize(uint32_t width, uint32_t height);

    // Takes uncleared, 16-byte aligned storage; false when there is no memory.
    bool allocate(uint32_t width, uint32_t height);
    void release();

    const Plane& plane(int i) const { return planes_[i]; }
    uint32_t width() const { return planes_[Y].width; }
    uint32_t height() const { return planes_[Y].height; }
    // The whole picture; its Y plane comes first.
    uint8_t* data() const { return planes_[Y].data; }

private:
    Allocator* allocator_;
    Plane planes_[3] = {};
};

} // namespace Veradin
