/*
 * Checks how AudioBuffer and Frame size and lay out their storage, and how AudioBufferCache and
 * FrameCache pool them. A RecordingAllocator counts live blocks, keeps the last request size and
 * can fail a chosen call. A pool refuses acquire until create() fills it. After releaseAll() it
 * refuses again until the next create. disable() makes a blocked acquire return false, and
 * enable() makes acquire wait again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "memory/AudioBufferCache.h"
#include "memory/FrameCache.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

// Records the size of each request and fails the n-th one when asked.
class RecordingAllocator final : public Allocator {
public:
    // Calls are numbered from 1, and the default failAt of -1 never matches. A refused call
    // changes neither live nor lastSize.
    void* allocate(uint64_t size, uint64_t alignment) override {
        if (++calls == failAt) {
            return nullptr;
        }
        lastSize = size;
        ++live;
        return heap.allocate(size, alignment);
    }
    // Null frees leave live alone, so live counts only real blocks.
    void deallocate(void* pointer) override {
        if (pointer != nullptr) {
            --live;
        }
        heap.deallocate(pointer);
    }
    MallocAllocator heap;
    int calls = 0;
    int failAt = -1;
    int live = 0;
    uint64_t lastSize = 0;
};

} // namespace

TEST(BufferTest, StorageSizesAndLayout) {
    RecordingAllocator allocator;
    AudioBuffer audio(&allocator);
    ASSERT_TRUE(audio.allocate(2, 4096));
    // 2 channels of 4096 floats at 4 bytes each make 32768 bytes, and channel 1 starts 4096 floats
    // in.
    EXPECT_EQ(allocator.lastSize, 32768u);
    EXPECT_EQ(audio.channel(1), audio.data() + 4096);
    EXPECT_EQ(audio.channel(1)[4095], 0.0f) << "storage is zeroed";

    Frame frame(&allocator);
    ASSERT_TRUE(frame.allocate(640, 480));
    // 640 * 480 luma bytes plus two 320 * 240 chroma planes give 460800.
    EXPECT_EQ(allocator.lastSize, 460800u);
    ASSERT_TRUE(frame.allocate(641, 481));
    // Odd sizes round the chroma planes down: 641 * 481 = 308321, plus 2 * 320 * 240 = 153600,
    // gives 461921.
    EXPECT_EQ(allocator.lastSize, 461921u);
    EXPECT_EQ(frame.plane(Frame::U).data, frame.data() + 641 * 481);
    EXPECT_EQ(frame.plane(Frame::V).data, frame.data() + 641 * 481 + 320 * 240);
    EXPECT_EQ(frame.plane(Frame::V).stride, 320u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame.data()) % 16, 0u);

    // A failed allocation leaves the buffer as it was.
    allocator.failAt = allocator.calls + 1;
    // The next allocator call is made to fail, so the storage request for 4 channels is refused.
    EXPECT_FALSE(audio.allocate(4, 4096));
    EXPECT_EQ(audio.channels(), 2u);
    audio.release();
    frame.release();
    EXPECT_EQ(allocator.live, 0);
}

TEST(DataCacheTest, HandsOutEveryObjectOnceAndRecyclesThem) {
    RecordingAllocator allocator;
    {
        AudioBufferCache cache(&allocator);
        AudioBuffer* unused = nullptr;
        EXPECT_FALSE(cache.acquire(unused)) << "a new pool is disabled";
        ASSERT_TRUE(cache.create(3, 2, 4096));
        AudioBuffer* held[3] = {};
        for (auto*& buffer : held) {
            ASSERT_TRUE(cache.acquire(buffer));
            EXPECT_EQ(buffer->samples(), 4096u);
        }
        EXPECT_NE(held[0], held[1]);
        EXPECT_NE(held[1], held[2]);
        for (auto* buffer : held) {
            cache.release(buffer);
        }
        // After releaseAll the pool is empty and acquire fails again without waiting.
        cache.releaseAll();
        EXPECT_EQ(cache.total(), 0u);
        EXPECT_FALSE(cache.acquire(unused));
        // A pool can be filled again.
        ASSERT_TRUE(cache.create(2, 1, 16));
        cache.releaseAll();
    }
    EXPECT_EQ(allocator.live, 0);
}

TEST(DataCacheTest, FailedCreateLeavesThePoolEmpty) {
    // Fail the first object, then the second storage block.
    for (int failAt : {2, 5}) {
        RecordingAllocator allocator;
        {
            FrameCache cache(&allocator);
            allocator.failAt = failAt;
            EXPECT_FALSE(cache.create(2, 64, 48));
            EXPECT_EQ(cache.total(), 0u);
            Frame* frame = nullptr;
            EXPECT_FALSE(cache.acquire(frame));
        }
        // For either failure point no block stays live, so a partial create frees what it had
        // built.
        EXPECT_EQ(allocator.live, 0) << "failAt " << failAt;
    }
}

TEST(DataCacheTest, DisableReleasesAWaiterAndEnableMakesItWaitAgain) {
    MallocAllocator allocator;
    AudioBufferCache cache(&allocator);
    ASSERT_TRUE(cache.create(1, 1, 8));
    AudioBuffer* only = nullptr;
    ASSERT_TRUE(cache.acquire(only));

    std::atomic<int> result{-1};
    // The pool's only buffer is held, so this acquire blocks.
    std::thread waiter([&] {
        AudioBuffer* b = nullptr;
        result = cache.acquire(b) ? 1 : 0;
    });
    // The waiter cannot finish until the pool is disabled.
    cache.disable();
    waiter.join();
    EXPECT_EQ(result, 0);

    // Once enabled again, acquire waits. Whether second starts before or after the release, it
    // receives the one buffer.
    cache.enable();
    AudioBuffer* got = nullptr;
    std::thread second([&] { EXPECT_TRUE(cache.acquire(got)); });
    cache.release(only);
    second.join();
    EXPECT_EQ(got, only);
    cache.release(got);
}
