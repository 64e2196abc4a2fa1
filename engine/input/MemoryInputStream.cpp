/*
 * Serves reads from a caller-owned memory block, tracking a position that never passes the block's
 * size. peek does the copying and clamping, and read adds the copied count to the position.
 * Without a block, every operation except isOpen fails.
 */
#include "input/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

namespace Veradin {

void MemoryInputStream::attach(const void* data, uint64_t size) {
    data_ = static_cast<const uint8_t*>(data);
    size_ = size;
    // Attaching any block starts over at offset 0.
    position_ = 0;
}

int64_t MemoryInputStream::read(void* dst, uint64_t n) {
    const int64_t got = peek(dst, n);
    if (got > 0) {
        position_ += static_cast<uint64_t>(got);
    }
    return got;
}

int64_t MemoryInputStream::peek(void* dst, uint64_t n) {
    if (data_ == nullptr) {
        return -1;
    }
    // seek and skip never move position_ past size_, so this subtraction cannot underflow.
    const uint64_t take = std::min(n, size_ - position_);
    if (take != 0) {
        std::memcpy(dst, data_ + position_, take);
    }
    return static_cast<int64_t>(take);
}

int64_t MemoryInputStream::size() {
    return data_ == nullptr ? -1 : static_cast<int64_t>(size_);
}

int64_t MemoryInputStream::tell() {
    return data_ == nullptr ? -1 : static_cast<int64_t>(position_);
}

bool MemoryInputStream::skip(uint64_t n) {
    // Unlike the file stream, a skip past the end fails and leaves the position where it was.
    if (data_ == nullptr || n > size_ - position_) {
        return false;
    }
    position_ += n;
    return true;
}

bool MemoryInputStream::seek(uint64_t position) {
    if (data_ == nullptr || position > size_) {
        return false;
    }
    position_ = position;
    return true;
}

bool MemoryInputStream::rewind() {
    return seek(0);
}

} // namespace Veradin
