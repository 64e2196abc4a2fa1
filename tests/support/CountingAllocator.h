#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

#include "memory/Allocator.h"
#include "memory/MallocAllocator.h"

namespace Veradin {
namespace Testing {

// The heap, counting what it gives and takes back so that tests see leaks
// and fallbacks, and refusing on demand: after `budget` granted requests,
// or while refusing is set. A release of a block it never gave out fails
// the test. Any thread may allocate and release; the counters are exact
// once the threads that use it are stopped.
class CountingAllocator final : public Allocator {
public:
    // A negative budget grants every request.
    explicit CountingAllocator(long budget = -1) : budget_(budget) {}

    void* allocate(uint64_t size, uint64_t alignment) override;
    void deallocate(void* pointer) override;

    // Blocks given and not yet taken back.
    long live() const;
    // Whether `pointer` is a block given and not yet taken back.
    bool holds(const void* pointer) const;
    long allocations() const { return allocations_; }
    long releases() const { return releases_; }
    // The largest request since construction or the last resetLargest().
    uint64_t largest() const { return largest_; }
    void resetLargest() { largest_ = 0; }
    uint64_t lastAlignment() const { return lastAlignment_; }
    void setRefusing(bool refusing) { refusing_ = refusing; }

private:
    MallocAllocator heap_;
    mutable std::mutex mutex_;
    std::set<const void*> blocks_;
    long budget_;
    std::atomic<long> allocations_{0};
    std::atomic<long> releases_{0};
    std::atomic<uint64_t> largest_{0};
    std::atomic<uint64_t> lastAlignment_{0};
    std::atomic<bool> refusing_{false};
};

} // namespace Testing
} // namespace Veradin
