/*
 * Manages an AudioBuffer's float storage through its allocator. allocate replaces any old block
 * with a zeroed block of channels × samples floats and resets the length to the full sample count;
 * release frees the block and zeroes all counts.
 */
#include "memory/AudioBuffer.h"

#include <cstring>

namespace Veradin {

bool AudioBuffer::allocate(uint32_t channels, uint32_t samples) {
    // The size is computed in 64 bits, for example 2 channels × 48,000 samples × 4 bytes =
    // 384,000.
    const uint64_t bytes = static_cast<uint64_t>(channels) * samples * sizeof(float);
    void* storage = allocator_->allocate(bytes, 16);
    if (storage == nullptr) {
        return false;
    }
    // The old storage is freed only after the new block is obtained, so a failed allocation leaves
    // the buffer unchanged.
    release();
    std::memset(storage, 0, bytes);
    data_ = static_cast<float*>(storage);
    channels_ = channels;
    samples_ = samples;
    length_ = samples;
    return true;
}

void AudioBuffer::release() {
    if (data_ != nullptr) {
        allocator_->deallocate(data_);
    }
    data_ = nullptr;
    channels_ = 0;
    samples_ = 0;
    length_ = 0;
}

} // namespace Veradin
