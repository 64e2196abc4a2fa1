#pragma once

#include <cstdint>

#include "memory/Allocator.h"
#include "memory/GrowableArray.h"

namespace Veradin {

// Decoded objects (AudioBuffer or Frame) ordered by timestamp: a binary
// min-heap, 1-based, that hands out its entries in ascending timestamp
// order (equal timestamps in no particular order). Not synchronised: the
// owning decoder stream guards it with its queue lock.
template <class T> class DecodedQueue {
public:
    struct Entry {
        int64_t timestamp;
        T* object;
    };

    explicit DecodedQueue(Allocator* allocator) : entries_(allocator) {}

    // False, with the queue unchanged, when there is no memory to grow.
    bool insert(int64_t timestamp, T* object) {
        if (!entries_.reserve(count_ + 2)) {
            return false;
        }
        entries_.resize(count_ + 2);
        uint32_t at = ++count_;
        while (at > 1 && entries_[at / 2].timestamp > timestamp) {
            entries_[at] = entries_[at / 2];
            at /= 2;
        }
        entries_[at] = Entry{timestamp, object};
        return true;
    }

    // The earliest entry; the queue must not be empty.
    Entry removeEarliest() {
        const Entry earliest = entries_[1];
        const Entry last = entries_[count_];
        --count_;
        uint32_t at = 1;
        for (;;) {
            uint32_t chosen = at;
            int64_t chosenTime = last.timestamp;
            const uint32_t left = 2 * at;
            if (left <= count_ && entries_[left].timestamp < chosenTime) {
                chosen = left;
                chosenTime = entries_[left].timestamp;
            }
            if (left + 1 <= count_ && entries_[left + 1].timestamp < chosenTime) {
                chosen = left + 1;
            }
            if (chosen == at) {
                break;
            }
            entries_[at] = entries_[chosen];
            at = chosen;
        }
        if (count_ != 0) {
            entries_[at] = last;
        }
        entries_.resize(count_ + 1);
        return earliest;
    }

    // Entry i (1 to count) in heap order, for handing everything back.
    T* objectAt(uint32_t i) const { return entries_[i].object; }
    void clear() {
        count_ = 0;
        entries_.clear();
    }
    uint32_t count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

private:
    GrowableArray<Entry> entries_;
    uint32_t count_ = 0;
};

} // namespace Veradin
