/*
 * Checks the packet queue's contract. push copies a packet's data into storage the queue owns, pop
 * returns the copies in order until they are released, and the summed duration is tracked against
 * the limit given to enable. A queue that was never enabled drops pushes and returns nullptr from
 * pop, and a full queue holds its producer back. flush frees a waiting producer or consumer.
 * Allocation counts show that copies pass through a reused ring and that only an oversized packet
 * gets its own allocation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CountingAllocator.h"
#include "demuxers/PacketQueue.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;
using Testing::CountingAllocator;

namespace {

// Durations are in nanoseconds, so enable(kSecond) caps the queue at one second of packets.
constexpr uint64_t kSecond = 1000000000;

Packet packetOf(const std::vector<uint8_t>& bytes, int64_t pts, uint32_t durationNs) {
    // dts equals pts and flags are 0. The packet only points into bytes, so the queue must copy
    // the data before the vector changes.
    return Packet{pts, pts, bytes.data(), static_cast<uint32_t>(bytes.size()), durationNs, 0};
}

} // namespace

TEST(PacketQueueTest, CopiesInOrderAndCountsTheirDuration) {
    CountingAllocator allocator;
    PacketQueue queue(&allocator);
    queue.enable(kSecond);
    std::vector<uint8_t> bytes(100);
    for (int i = 0; i < 5; ++i) {
        bytes[0] = static_cast<uint8_t>(i);
        queue.push(packetOf(bytes, i, 1000));
    }
    // Changing the source after the pushes shows that pops return the queue's own copies, since
    // data[0] must still equal i.
    bytes[0] = 99;
    // Five packets of 1000 ns each.
    EXPECT_EQ(queue.queuedDuration(), 5000u);
    for (int i = 0; i < 5; ++i) {
        Packet* copy = queue.pop();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pts, i);
        EXPECT_EQ(copy->size, 100u);
        EXPECT_EQ(copy->data[0], i);
        // Every copy starts on a 16-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(copy->data) % 16, 0u);
        queue.release(copy);
    }
    EXPECT_TRUE(queue.isEmpty());
}

TEST(PacketQueueTest, ADisabledQueueDropsPushesAndEndsPops) {
    MallocAllocator heap;
    PacketQueue queue(&heap);
    std::vector<uint8_t> bytes(10);
    // Before enable the push is dropped and pop returns nullptr at once instead of waiting.
    queue.push(packetOf(bytes, 0, 10));
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.pop(), nullptr);
    queue.enable(kSecond);
    queue.push(packetOf(bytes, 0, 10));
    // After the flush, pop on the empty queue returns nullptr instead of blocking.
    queue.flush();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.pop(), nullptr);
}

TEST(PacketQueueTest, RingIsReusedAndLargeCopiesFallBack) {
    CountingAllocator allocator;
    PacketQueue queue(&allocator);
    queue.enable(kSecond);
    const int setUp = allocator.allocations();
    std::vector<uint8_t> bytes(3000);
    // Four pushes then four pops keep at most four 1000 ns packets queued, far below the
    // one-second limit, so push never blocks.
    for (int i = 0; i < 20000; ++i) {
        queue.push(packetOf(bytes, i, 1000));
        if (i % 4 == 3) {
            for (int j = 0; j < 4; ++j) {
                queue.release(queue.pop());
            }
        }
    }
    // Only the queue's own array: 60 MB of copies went through the ring.
    EXPECT_EQ(allocator.allocations() - setUp, 1);
    // One byte more than the ring holds forces a separate allocation for the copy. Releasing it
    // gives the single release counted below.
    std::vector<uint8_t> huge(PacketQueue::kRingSize + 1);
    queue.push(packetOf(huge, 0, 1000));
    EXPECT_EQ(allocator.allocations() - setUp, 2);
    queue.release(queue.pop());
    EXPECT_EQ(allocator.releases(), 1);
}

// The producer waits while a second is queued and goes on as the consumer
// takes packets; a flush releases a producer that waits.
TEST(PacketQueueTest, FullQueueBlocksTheProducerUntilPopOrFlush) {
    MallocAllocator heap;
    PacketQueue queue(&heap);
    queue.enable(kSecond);
    std::vector<uint8_t> bytes(64);
    constexpr int kPackets = 200;
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (int i = 0; i < kPackets; ++i) {
            // Each packet lasts 100 ms, so ten of them fill the one-second limit.
            queue.push(packetOf(bytes, i, 100000000));
            ++pushed;
        }
    });
    for (int i = 0; i < kPackets; ++i) {
        Packet* copy = queue.pop();
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->pts, i);
        // At most the limit plus the packet that made the queue full.
        ASSERT_LE(queue.queuedDuration(), kSecond);
        queue.release(copy);
    }
    producer.join();

    std::atomic<bool> finished{false};
    std::thread blocked([&] {
        // After ten pushes the queue holds a full second, so the eleventh push must wait for the
        // flush.
        for (int i = 0; i < 11; ++i) {
            queue.push(packetOf(bytes, i, 100000000));
        }
        finished = true;
    });
    // Spins until the producer has filled the queue, so the flush meets a producer that is waiting
    // or about to wait.
    while (queue.queuedDuration() < kSecond) {
        std::this_thread::yield();
    }
    queue.flush();
    blocked.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(PacketQueueTest, FlushReleasesAWaitingConsumer) {
    MallocAllocator heap;
    PacketQueue queue(&heap);
    queue.enable(kSecond);
    std::atomic<bool> started{false};
    // A non-null sentinel, so the check proves that pop really returned nullptr.
    Packet* result = reinterpret_cast<Packet*>(1);
    std::thread consumer([&] {
        started = true;
        result = queue.pop();
    });
    // started is set just before pop, so the flush may come before or during the wait. pop must
    // return nullptr in both cases.
    while (!started) {
        std::this_thread::yield();
    }
    queue.flush();
    consumer.join();
    EXPECT_EQ(result, nullptr);
}
