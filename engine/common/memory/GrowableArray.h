#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "memory/Allocator.h"

namespace Veradin {

// An array of plain values in allocator memory. Capacity grows to the larger
// of twice the old capacity and the need, at least 8 from empty; shrinking
// keeps the storage. Not synchronised.
template <class T> class GrowableArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    explicit GrowableArray(Allocator* allocator) : allocator_(allocator) {}
    ~GrowableArray() { clearStorage(); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    // False (array unchanged) when there is no memory.
    bool reserve(uint32_t needed) {
        if (needed <= capacity_) {
            return true;
        }
        uint64_t grown = capacity_ == 0 ? 8 : 2 * static_cast<uint64_t>(capacity_);
        if (grown < needed) {
            grown = needed;
        }
        if (grown > UINT32_MAX) {
            grown = UINT32_MAX;
        }
        auto* items = static_cast<T*>(allocator_->allocate(grown * sizeof(T), 8));
        if (items == nullptr) {
            return false;
        }
        if (count_ != 0) {
            std::memcpy(items, items_, count_ * sizeof(T));
        }
        allocator_->deallocate(items_);
        items_ = items;
        capacity_ = static_cast<uint32_t>(grown);
        return true;
    }

    bool resize(uint32_t count) {
        if (!reserve(count)) {
            return false;
        }
        count_ = count;
        return true;
    }

    bool push(const T& value) {
        if (count_ == UINT32_MAX || !reserve(count_ + 1)) {
            return false;
        }
        items_[count_++] = value;
        return true;
    }

    // The last value; the array must not be empty.
    T pop() { return items_[--count_]; }

    void clear() { count_ = 0; }
    void clearStorage() {
        allocator_->deallocate(items_);
        items_ = nullptr;
        count_ = capacity_ = 0;
    }

    uint32_t count() const { return count_; }
    uint32_t capacity() const { return capacity_; }
    T& operator[](uint32_t i) { return items_[i]; }
    const T& operator[](uint32_t i) const { return items_[i]; }

private:
    Allocator* allocator_;
    T* items_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
};

} // namespace Veradin
