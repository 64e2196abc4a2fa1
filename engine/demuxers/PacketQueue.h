#pragma once

#include <cstdint>

#include "demuxers/Packet.h"
#include "memory/Allocator.h"
#include "memory/CircularBufferAllocator.h"
#include "memory/LockingAllocator.h"
#include "platform/ConditionVariable.h"
#include "platform/Lock.h"

namespace Veradin {

// A bounded first-in, first-out queue of packet copies between the
// demuxing thread (the one producer: push) and a decoding thread (the one
// consumer: pop, release). Bounded by the duration it holds, not by bytes.
// Copies live in an 8 MiB ring taken from the given allocator; a copy that
// does not fit comes from that allocator itself. A producer that found the
// queue full resumes once it has drained to half, and each side is woken
// only when the other waits, so that the two threads trade places in
// batches rather than once per packet.
//
// Lock order: the queue's lock comes after the data reader's lock and after
// a decoder stream's locks; under it only the ring's own lock is taken.
class PacketQueue {
public:
    static constexpr uint64_t kRingSize = 8388608;

    explicit PacketQueue(Allocator* allocator);
    ~PacketQueue();
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Producer: copies the packet (duration in nanoseconds) and appends it;
    // when the queue is full, waits until it holds less than half the limit. The copy is dropped
    // when the queue is or becomes disabled, or when there is no memory for it.
    void push(const Packet& packet);
    // Consumer: the oldest copy, waiting while the queue is enabled and
    // empty; null once it is disabled. Give the copy back with release().
    Packet* pop();
    void release(Packet* copy);
    // Any thread: drops every queued copy, disables the queue and releases
    // every waiting push and pop.
    void flush();
    // Any thread: the queue counts as full while it holds at least `limit`
    // nanoseconds; enables pushes and pops.
    void enable(uint64_t limit);
    // Whether no duration is queued.
    bool isEmpty();
    uint64_t queuedDuration();

private:
    bool grow();
    // Under the lock: a waiting producer may go on.
    bool isBelowHalf() const;

    Allocator* allocator_;
    CircularBufferAllocator ring_;
    LockingAllocator packetAllocator_;
    // Guards everything below.
    Lock lock_;
    // Space was freed or a packet arrived.
    ConditionVariable signal_;
    bool enabled_ = false;
    bool producerWaits_ = false;
    bool consumerWaits_ = false;
    Packet** queue_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t head_ = 0;
    uint32_t count_ = 0;
    uint64_t queuedDuration_ = 0;
    uint64_t limit_ = 0;
};

} // namespace Veradin
