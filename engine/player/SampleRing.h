#pragma once

#include <cstdint>

#include "memory/Allocator.h"

namespace Veradin {

// The most recent mono samples of a stream, addressed by their absolute
// index: the samples not yet played and those the device may still hold,
// so that playback can go back to the first sample not heard.
//
// Allocated and released by the control thread; written and read by the
// audio playback thread, or by the control thread while that one is parked.
class SampleRing {
public:
    explicit SampleRing(Allocator* allocator) : allocator_(allocator) {}
    ~SampleRing() { release(); }
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    // Room for at least `samples` (rounded up to a power of two); false when
    // out of memory. Starts empty at index 0.
    bool allocate(uint32_t samples);
    void release();
    // Empty, with the next sample at `index`.
    void reset(int64_t index);

    // Appends `count` samples after end().
    void append(const float* samples, uint32_t count);
    // Appends `count` zero samples.
    void appendSilence(uint32_t count);
    // Copies `count` samples from absolute index `from`, which must lie in
    // [oldest(), end() - count].
    void read(int64_t from, uint32_t count, float* out) const;

    int64_t end() const { return end_; }
    // The oldest index still held.
    int64_t oldest() const;

private:
    Allocator* allocator_;
    float* samples_ = nullptr;
    uint32_t capacity_ = 0;
    int64_t start_ = 0;
    int64_t end_ = 0;
};

} // namespace Veradin
