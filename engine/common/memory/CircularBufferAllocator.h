#pragma once

#include "memory/Allocator.h"

namespace Veradin {

// Hands out blocks from one contiguous region in first-in, first-out order
// and serves from the backing allocator whatever does not fit. A freed block
// is reclaimed once every older block is free too.
//
// Each block is a 32-bit header (bit 31: free; bits 0-30: length from the
// header to the end of the data), padding words of 0xFFFFFFFF up to the
// aligned data, then the data rounded up to 4 bytes. A free block reaching
// exactly to the end of the region marks a wrap.
//
// Not thread-safe: share one only behind a LockingAllocator.
class CircularBufferAllocator final : public Allocator {
public:
    CircularBufferAllocator(Allocator* backing, uint64_t size);
    ~CircularBufferAllocator() override;
    CircularBufferAllocator(const CircularBufferAllocator&) = delete;
    CircularBufferAllocator& operator=(const CircularBufferAllocator&) = delete;

    // Replaces the region by a new one of `size` bytes (no live block may
    // remain). When the region cannot be allocated the ring has none and
    // serves everything from the backing allocator.
    void setSize(uint64_t size);

    void* allocate(uint64_t size, uint64_t alignment) override;
    void deallocate(void* pointer) override;

    uint64_t size() const { return size_; }
    const uint8_t* begin() const { return begin_; }
    const uint8_t* end() const { return end_; }
    const uint8_t* head() const { return head_; }
    const uint8_t* tail() const { return tail_; }

private:
    void releaseRegion();
    void reclaim();

    uint64_t size_ = 0;
    Allocator* backing_;
    uint8_t* begin_ = nullptr;
    uint8_t* end_ = nullptr;
    uint8_t* head_ = nullptr;
    uint8_t* tail_ = nullptr;
};

} // namespace Veradin
