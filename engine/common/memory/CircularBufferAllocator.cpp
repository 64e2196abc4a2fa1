/*
 * Serves allocations in first-in-first-out order from one region taken from a backing allocator,
 * and sends anything that does not fit to the backing allocator itself. Each block starts with a
 * header word holding its length, from header to block end, in the low 31 bits and a free flag in
 * the top bit. Padding words then follow up to the aligned data. head_ is where the next block
 * goes and tail_ is the oldest unreclaimed block. Freeing only flags a block, and its space
 * returns once every older block is freed too.
 */
#include "memory/CircularBufferAllocator.h"

#include <cstring>

namespace Veradin {

namespace {

constexpr uint32_t kFreeFlag = 0x80000000u;
constexpr uint32_t kLengthMask = 0x7FFFFFFFu;
// Padding fills the words between a header and the aligned data, and deallocate steps back over it
// to find the header.
constexpr uint32_t kPadding = 0xFFFFFFFFu;

uint32_t readWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void writeWord(uint8_t* at, uint32_t word) {
    std::memcpy(at, &word, sizeof word);
}

// Rounds up to a power-of-two alignment: address 104 with alignment 16 adds (16 - 8) & 15 = 8,
// giving 112, while an already aligned address adds 0.
uint8_t* alignUp(uint8_t* pointer, uint64_t alignment) {
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    return pointer + ((alignment - (address & (alignment - 1))) & (alignment - 1));
}

} // namespace

CircularBufferAllocator::CircularBufferAllocator(Allocator* backing, uint64_t size)
    : backing_(backing) {
    // With size 0 there is no region, and every request goes to the backing allocator.
    if (size != 0) {
        setSize(size);
    }
}

CircularBufferAllocator::~CircularBufferAllocator() {
    releaseRegion();
}

void CircularBufferAllocator::releaseRegion() {
    if (begin_ != nullptr) {
        backing_->deallocate(begin_);
    }
    begin_ = end_ = head_ = tail_ = nullptr;
}

void CircularBufferAllocator::setSize(uint64_t size) {
    if (size == size_) {
        return;
    }
    releaseRegion();
    size_ = size;
    // Block lengths are 31-bit and headers are whole words.
    const uint64_t usable = (size > kLengthMask ? kLengthMask : size) & ~uint64_t{3};
    // For example, size 1001 gives 1000 usable bytes, while sizes under 4 give 0 and leave no
    // region.
    if (usable == 0) {
        return;
    }
    auto* region = static_cast<uint8_t*>(backing_->allocate(size, 16));
    if (region == nullptr) {
        return;
    }
    begin_ = head_ = tail_ = region;
    // end_ marks the usable part, which can be shorter than the block taken from the backing
    // allocator.
    end_ = region + usable;
}

void* CircularBufferAllocator::allocate(uint64_t size, uint64_t alignment) {
    // Alignment is at least one word, so headers and padding stay on 4-byte boundaries.
    const uint64_t a = alignment < 4 ? 4 : alignment;
    const auto capacity = static_cast<uint64_t>(end_ - begin_);
    // A request that could not fit even in an empty region, counting its header and worst-case
    // padding, goes straight to the backing allocator. With no region the capacity is 0, so every
    // request does.
    if (size > capacity || size + 3 + a > capacity) {
        return backing_->allocate(size, a);
    }
    // Rounded to whole words so the next header stays aligned; for example, 10 becomes 12.
    const uint64_t rounded = (size + 3) & ~uint64_t{3};
    uint8_t* const h0 = head_;
    uint8_t* const t = tail_;

    uint8_t* h = h0;
    uint8_t* data = alignUp(h + 4, a);
    uint8_t* blockEnd = data + rounded;
    // The block would run past end_, so the rest of the region is marked as one free block for
    // reclaim to skip, and placement is retried from begin_.
    if (blockEnd > end_) {
        writeWord(h, static_cast<uint32_t>(end_ - h) | kFreeFlag);
        h = begin_;
        data = alignUp(h + 4, a);
        blockEnd = data + rounded;
    }

    bool fits = false;
    // Equal head and tail mean the ring is empty. Head below tail leaves [h0, t) free, and head
    // above tail leaves [h0, end_) and [begin_, t) free.
    if (h0 == t) {
        fits = true;
    } else if (h0 < t) {
        // h0 < blockEnd rejects a wrapped block that landed below h0. Ending strictly before t
        // keeps head from reaching tail, which would read as empty.
        fits = h0 < blockEnd && blockEnd < t;
    } else {
        fits = blockEnd < t || blockEnd >= h0;
    }
    // A block ending at the end while the tail is at the start would make
    // head equal tail, which means empty.
    if (blockEnd == end_ && t == begin_) {
        fits = false;
    }
    if (!fits) {
        return backing_->allocate(size, a);
    }

    // Example: h at offset 100, alignment 16 and size 10 give data at 112 after two padding words
    // and blockEnd at 124, so the header stores 24.
    writeWord(h, static_cast<uint32_t>(blockEnd - h));
    for (uint8_t* word = h + 4; word < data; word += 4) {
        writeWord(word, kPadding);
    }
    // A block ending exactly at end_ moves head back to begin_, so head_ never equals end_.
    head_ = blockEnd == end_ ? begin_ : blockEnd;
    return data;
}

void CircularBufferAllocator::deallocate(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    auto* p = static_cast<uint8_t*>(pointer);
    // Addresses outside the region came from the backing allocator.
    if (p < begin_ || p >= end_) {
        backing_->deallocate(pointer);
        return;
    }
    uint8_t* header = p - 4;
    // A header never equals kPadding, because block lengths are at most 0x7FFFFFFC even with the
    // free flag set.
    while (readWord(header) == kPadding) {
        header -= 4;
    }
    writeWord(header, readWord(header) | kFreeFlag);
    // Freeing any block but the oldest only flags it; its space is reclaimed once the tail reaches
    // it.
    reclaim();
}

void CircularBufferAllocator::reclaim() {
    // Advances the tail over consecutive freed blocks, wrap markers included, and stops at the
    // first live block or at head.
    while (tail_ != head_) {
        const uint32_t header = readWord(tail_);
        if ((header & kFreeFlag) == 0) {
            break;
        }
        tail_ += header & kLengthMask;
        // After the last block or a wrap marker the tail lands exactly on end_ and restarts at
        // begin_.
        if (tail_ >= end_) {
            tail_ = begin_;
        }
    }
}

} // namespace Veradin
