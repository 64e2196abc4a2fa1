/*
 * Stores mono samples in a power-of-two buffer addressed by absolute sample index, masked with
 * capacity - 1 to find each slot, so appending never moves data and, past capacity, overwrites the
 * oldest samples. reset picks the index of the next sample, and oldest() tells how far back read
 * may go.
 */
#include "player/SampleRing.h"

#include <cstring>

namespace Veradin {

bool SampleRing::allocate(uint32_t samples) {
    release();
    // Rounds up to a power of two so masking can replace a modulo: 3000 gives 4096, and 0 gives 1.
    uint32_t capacity = 1;
    while (capacity < samples) {
        capacity <<= 1;
    }
    samples_ = static_cast<float*>(allocator_->allocate(capacity * sizeof(float), 16));
    if (samples_ == nullptr) {
        return false;
    }
    capacity_ = capacity;
    reset(0);
    return true;
}

void SampleRing::release() {
    if (samples_ != nullptr) {
        allocator_->deallocate(samples_);
    }
    samples_ = nullptr;
    capacity_ = 0;
    start_ = end_ = 0;
}

void SampleRing::reset(int64_t index) {
    start_ = end_ = index;
}

int64_t SampleRing::oldest() const {
    // Once more than capacity samples were appended since the reset, the earliest have been
    // overwritten: capacity 8, start 0, end 11 gives 3.
    return end_ - start_ > capacity_ ? end_ - capacity_ : start_;
}

void SampleRing::append(const float* samples, uint32_t count) {
    for (uint32_t done = 0; done < count;) {
        // Each run stops at the buffer's end so one copy stays contiguous: capacity 8, end 6 and
        // count 5 write 2 samples at slots 6 and 7, then 3 at slots 0 to 2.
        const uint32_t at = static_cast<uint32_t>(end_ & (capacity_ - 1));
        uint32_t run = capacity_ - at;
        if (run > count - done) {
            run = count - done;
        }
        // A null source writes zeros; appendSilence relies on this.
        if (samples != nullptr) {
            std::memcpy(samples_ + at, samples + done, run * sizeof(float));
        } else {
            std::memset(samples_ + at, 0, run * sizeof(float));
        }
        done += run;
        end_ += run;
    }
}

void SampleRing::appendSilence(uint32_t count) {
    append(nullptr, count);
}

void SampleRing::read(int64_t from, uint32_t count, float* out) const {
    for (uint32_t done = 0; done < count;) {
        // Wraps like append; the range is not checked here.
        const uint32_t at = static_cast<uint32_t>((from + done) & (capacity_ - 1));
        uint32_t run = capacity_ - at;
        if (run > count - done) {
            run = count - done;
        }
        std::memcpy(out + done, samples_ + at, run * sizeof(float));
        done += run;
    }
}

} // namespace Veradin
