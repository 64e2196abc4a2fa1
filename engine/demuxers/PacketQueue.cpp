/*
 * Moves packet copies through a circular array of pointers, guarded by one lock and one condition
 * variable that both sides share. push copies outside the lock, then appends at (head_ + count_) %
 * capacity_; pop takes from head_; both adjust queuedDuration_. producerWaits_ and consumerWaits_
 * record who sleeps, so each side signals only then. Until enable, and after flush, pushes drop
 * their copies and pops return null.
 */
#include "demuxers/PacketQueue.h"

#include <cstring>

#include "platform/LockGuard.h"

namespace Veradin {

namespace {

// The payload follows the record, 16-byte aligned.
constexpr uint64_t kHeaderSize = (sizeof(Packet) + 15) & ~uint64_t{15};

} // namespace

PacketQueue::PacketQueue(Allocator* allocator)
    : allocator_(allocator), ring_(allocator, kRingSize), packetAllocator_(&ring_) {}

PacketQueue::~PacketQueue() {
    flush();
    allocator_->deallocate(queue_);
}

bool PacketQueue::isBelowHalf() const {
    // limit_ - limit_ / 2 rounds half up: for a limit of 5 the producer resumes below 3.
    return queuedDuration_ < limit_ - limit_ / 2;
}

bool PacketQueue::grow() {
    // Grows 0 to 8, then 8 to 24; the live entries are copied in order so the oldest lands at
    // index 0.
    const uint64_t capacity = 2 * static_cast<uint64_t>(capacity_) + 8;
    if (capacity > UINT32_MAX) {
        return false;
    }
    auto* queue = static_cast<Packet**>(allocator_->allocate(capacity * sizeof(Packet*), 8));
    if (queue == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < count_; ++i) {
        queue[i] = queue_[(head_ + i) % capacity_];
    }
    allocator_->deallocate(queue_);
    queue_ = queue;
    capacity_ = static_cast<uint32_t>(capacity);
    head_ = 0;
    return true;
}

void PacketQueue::push(const Packet& packet) {
    // Copying before taking the lock keeps the memcpy from blocking the consumer.
    auto* copy = static_cast<Packet*>(packetAllocator_.allocate(kHeaderSize + packet.size, 16));
    if (copy == nullptr) {
        return;
    }
    *copy = packet;
    auto* payload = reinterpret_cast<uint8_t*>(copy) + kHeaderSize;
    if (packet.size != 0) {
        std::memcpy(payload, packet.data, packet.size);
    }
    copy->data = payload;

    bool queued = false;
    {
        LockGuard guard(lock_);
        // Waits only once the limit is reached, then until below half, so a full queue lets the
        // consumer drain a batch.
        if (enabled_ && queuedDuration_ >= limit_) {
            while (enabled_ && !isBelowHalf()) {
                producerWaits_ = true;
                signal_.wait(lock_);
            }
            producerWaits_ = false;
        }
        if (enabled_ && (count_ < capacity_ || grow())) {
            queue_[(head_ + count_) % capacity_] = copy;
            ++count_;
            queuedDuration_ += packet.duration;
            if (consumerWaits_) {
                signal_.wakeOne();
            }
            queued = true;
        }
    }
    // Disabled or out of room: the copy goes back to the ring.
    if (!queued) {
        packetAllocator_.deallocate(copy);
    }
}

Packet* PacketQueue::pop() {
    LockGuard guard(lock_);
    while (enabled_ && count_ == 0) {
        consumerWaits_ = true;
        signal_.wait(lock_);
    }
    consumerWaits_ = false;
    if (!enabled_) {
        return nullptr;
    }
    Packet* copy = queue_[head_];
    head_ = (head_ + 1) % capacity_;
    --count_;
    queuedDuration_ -= copy->duration;
    // The producer is woken only once the queue has drained below half.
    if (producerWaits_ && isBelowHalf()) {
        signal_.wakeOne();
    }
    return copy;
}

void PacketQueue::release(Packet* copy) {
    packetAllocator_.deallocate(copy);
}

void PacketQueue::flush() {
    LockGuard guard(lock_);
    for (uint32_t i = 0; i < count_; ++i) {
        packetAllocator_.deallocate(queue_[(head_ + i) % capacity_]);
    }
    head_ = count_ = 0;
    enabled_ = false;
    queuedDuration_ = 0;
    limit_ = 0;
    // Wakes both a waiting push and a waiting pop, which then see the queue disabled.
    signal_.wakeAll();
}

void PacketQueue::enable(uint64_t limit) {
    // Under the lock: the producer and the consumer read both fields.
    LockGuard guard(lock_);
    limit_ = limit;
    enabled_ = true;
}

bool PacketQueue::isEmpty() {
    return queuedDuration() == 0;
}

uint64_t PacketQueue::queuedDuration() {
    LockGuard guard(lock_);
    return queuedDuration_;
}

} // namespace Veradin
