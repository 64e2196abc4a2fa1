#pragma once

#include <cstdint>

#include "memory/Allocator.h"
#include "memory/GrowableArray.h"
#include "platform/ConditionVariable.h"
#include "platform/Lock.h"
#include "platform/LockGuard.h"

namespace Veradin {

// A fixed pool of T (AudioBuffer or Frame) shared by a producer that
// acquires objects and a consumer that releases them. Every object is either
// free here or held by exactly one user. create(), releaseAll() and the
// destructor run while no other thread uses the pool; acquire(), release(),
// disable() and enable() may run on any thread.
//
// A producer that found the pool empty is woken once half of it is free
// again, so that it fills several objects per wake-up rather than trading
// places with the consumer for each one.
//
// Lock order: the pool's lock is a leaf; callers may hold their own locks
// (a decoder stream's state lock) when they call in.
template <class T> class DataCache {
public:
    explicit DataCache(Allocator* allocator) : allocator_(allocator), free_(allocator) {}
    virtual ~DataCache() { releaseAll(); }
    DataCache(const DataCache&) = delete;
    DataCache& operator=(const DataCache&) = delete;

    // Fills the pool with `count` objects of storage (a, b): (channels,
    // samples) for audio, (width, height) for pictures, and enables it.
    // False, with the pool empty, when memory runs out.
    bool create(uint32_t count, uint32_t a, uint32_t b) {
        if (!free_.reserve(count)) {
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            T* object = createObject<T>(*allocator_, allocator_);
            if (object == nullptr) {
                destroyFree();
                return false;
            }
            free_.push(object);
        }
        total_ = count;
        disabled_ = false;
        for (uint32_t i = 0; i < free_.count(); ++i) {
            if (!free_[i]->allocate(a, b)) {
                releaseAll();
                return false;
            }
        }
        return true;
    }

    // Frees every object; callers first give back all they hold.
    void releaseAll() {
        if (total_ == 0) {
            return;
        }
        destroyFree();
        disabled_ = true;
    }

    // Takes a free object, waiting while there is none. False at once when
    // the pool is disabled, or as soon as it is disabled while waiting.
    bool acquire(T*& out) {
        LockGuard guard(lock_);
        if (disabled_) {
            return false;
        }
        while (free_.count() == 0) {
            ++waiters_;
            condition_.wait(lock_);
            --waiters_;
            if (disabled_) {
                return false;
            }
        }
        out = free_.pop();
        return true;
    }

    // Gives an object back; a waiter is woken once half the pool is free.
    void release(T* object) {
        LockGuard guard(lock_);
        free_.push(object);
        if (waiters_ != 0 && 2 * free_.count() >= total_) {
            condition_.wakeAll();
        }
    }

    // Releases every waiter and refuses new ones.
    void disable() {
        LockGuard guard(lock_);
        disabled_ = true;
        condition_.wakeAll();
    }

    void enable() {
        LockGuard guard(lock_);
        disabled_ = false;
        condition_.wakeAll();
    }

    uint32_t total() const { return total_; }
    uint32_t freeCount() {
        LockGuard guard(lock_);
        return free_.count();
    }

private:
    void destroyFree() {
        for (uint32_t i = 0; i < free_.count(); ++i) {
            destroyObject(*allocator_, free_[i]);
        }
        free_.clear();
        total_ = 0;
    }

    Lock lock_;
    ConditionVariable condition_;
    Allocator* allocator_;
    GrowableArray<T*> free_;
    uint32_t total_ = 0;
    uint32_t waiters_ = 0;
    bool disabled_ = true;
};

} // namespace Veradin
