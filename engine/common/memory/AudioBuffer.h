#pragma once

#include <cstdint>

#include "memory/Allocator.h"

namespace Veradin {

// One block of decoded audio: planar 32-bit floats, channel i occupying
// `samples` consecutive values from data + i * samples, nominally -1..+1.
class AudioBuffer {
public:
    explicit AudioBuffer(Allocator* allocator) : allocator_(allocator) {}
    ~AudioBuffer() { release(); }
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Takes zeroed, 16-byte aligned storage; false (nothing changed) when
    // there is no memory.
    bool allocate(uint32_t channels, uint32_t samples);
    void release();

    float* data() const { return data_; }
    uint32_t channels() const { return channels_; }
    uint32_t samples() const { return samples_; }
    // Samples per channel that hold sound: all of them but in the last
    // buffer of a stream (or of a chained link), which ends part-way.
    uint32_t length() const { return length_; }
    // At most samples().
    void setLength(uint32_t length) { length_ = length < samples_ ? length : samples_; }
    float* channel(uint32_t i) const { return data_ + static_cast<uint64_t>(i) * samples_; }

private:
    Allocator* allocator_;
    float* data_ = nullptr;
    uint32_t channels_ = 0;
    uint32_t samples_ = 0;
    uint32_t length_ = 0;
};

} // namespace Veradin
