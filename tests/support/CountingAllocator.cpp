/*
 * Backs the counting heap. Every request raises the largest size seen and records its alignment,
 * even when it is refused. A request is then refused while refusing is set, when it is over 4 GiB,
 * or once the budget is spent. Each granted block is kept in a set under the mutex, and a release
 * must find and erase its block there.
 */
#include "CountingAllocator.h"

#include <gtest/gtest.h>

namespace Veradin {
namespace Testing {

namespace {
// Larger requests are refused rather than tried, so that a test of a
// corrupt size does not depend on the machine's memory.
constexpr uint64_t kLargestGranted = uint64_t{1} << 32;
} // namespace

void* CountingAllocator::allocate(uint64_t size, uint64_t alignment) {
    uint64_t largest = largest_;
    // On failure compare_exchange_weak reloads `largest`, so the loop ends once the stored value
    // is at least `size`. This raises the maximum without taking the lock.
    while (size > largest && !largest_.compare_exchange_weak(largest, size)) {
    }
    lastAlignment_ = alignment;
    if (refusing_ || size > kLargestGranted) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (budget_ == 0) {
        return nullptr;
    }
    void* pointer = heap_.allocate(size, alignment);
    if (pointer == nullptr) {
        return nullptr;
    }
    // A negative budget is never counted down. With a budget of 2, two requests are granted and
    // the third is refused above.
    if (budget_ > 0) {
        --budget_;
    }
    blocks_.insert(pointer);
    ++allocations_;
    return pointer;
}

void CountingAllocator::deallocate(void* pointer) {
    if (pointer != nullptr) {
        std::lock_guard<std::mutex> guard(mutex_);
        EXPECT_EQ(blocks_.erase(pointer), 1u) << "released a pointer it never gave out";
        ++releases_;
    }
    heap_.deallocate(pointer);
}

long CountingAllocator::live() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<long>(blocks_.size());
}

bool CountingAllocator::holds(const void* pointer) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return blocks_.count(pointer) != 0;
}

} // namespace Testing
} // namespace Veradin
