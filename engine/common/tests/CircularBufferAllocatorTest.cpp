/*
 * Drives CircularBufferAllocator over small regions taken from a CountingAllocator and checks
 * exact placement through begin(), head() and tail(). The tests read the 4-byte header written
 * before each record. It holds the record's size, and the top bit is set both in a wrap marker and
 * in a released header. Padding words hold 0xFFFFFFFF. Requests the ring cannot take go to the
 * backing allocator, which its counters reveal, and releasing them returns them there.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "CountingAllocator.h"
#include "memory/CircularBufferAllocator.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;
using Testing::CountingAllocator;

namespace {

// memcpy reads the header word without needing an aligned or type-punned load.
uint32_t wordAt(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The backing allocator counts allocations and live blocks, and the ring's own region counts as
// one live block.
class RingTest : public testing::Test {
protected:
    CountingAllocator backing;
};

} // namespace

TEST_F(RingTest, PlacesBlocksAndWritesWrapMarkerWhenTheTailBlocks) {
    CircularBufferAllocator ring(&backing, 64);
    const uint8_t* begin = ring.begin();
    ASSERT_EQ(ring.end() - begin, 64);

    auto* a = static_cast<uint8_t*>(ring.allocate(20, 4));
    EXPECT_EQ(a, begin + 4);
    // The header at 0 holds 24: 4 header bytes plus 20 data bytes. So the next header sits at 24
    // and b's data at 28.
    EXPECT_EQ(wordAt(begin), 24u);
    EXPECT_EQ(ring.head(), begin + 24);

    auto* b = static_cast<uint8_t*>(ring.allocate(20, 4));
    EXPECT_EQ(b, begin + 28);

    const int before = backing.allocations();
    // From head 48, 4 + 20 bytes would pass 64. Wrapping to 0 would run into the tail, which a
    // still holds. So the block goes to backing, and the 16 skipped bytes get a wrap marker.
    auto* c = static_cast<uint8_t*>(ring.allocate(20, 4));
    EXPECT_TRUE(c < begin || c >= ring.end()) << "third block must come from the backing";
    EXPECT_EQ(backing.allocations(), before + 1);
    EXPECT_EQ(wordAt(begin + 48), 0x80000000u | 16u) << "wrap marker";
    EXPECT_EQ(ring.head(), begin + 48);

    // A pointer outside the region is handed back to the backing allocator.
    ring.deallocate(c);
    EXPECT_EQ(backing.live(), 1) << "only the region is left";

    // Out-of-order release: the tail waits for the oldest block.
    ring.deallocate(b);
    EXPECT_EQ(ring.tail(), begin);
    ring.deallocate(a);
    EXPECT_EQ(ring.tail(), ring.head());
}

TEST_F(RingTest, WrapsToTheStartOnceOlderBlocksAreFree) {
    CircularBufferAllocator ring(&backing, 64);
    const uint8_t* begin = ring.begin();
    void* a = ring.allocate(20, 4);
    void* b = ring.allocate(20, 4);
    ring.deallocate(a);
    // Releasing the oldest record moves the tail past its 24 bytes.
    EXPECT_EQ(ring.tail(), begin + 24);
    // 20 bytes from head 48 would pass the end: wrap, and fit before the tail.
    auto* c = static_cast<uint8_t*>(ring.allocate(16, 4));
    EXPECT_EQ(c, begin + 4);
    // The head is 20, that is 4 header bytes plus 16 data, and it stays short of the tail at 24.
    EXPECT_EQ(ring.head(), begin + 20);
    ring.deallocate(b);
    // The tail passes the wrap marker to the start, where c still lives.
    EXPECT_EQ(ring.tail(), begin);
    ring.deallocate(c);
    EXPECT_EQ(ring.tail(), ring.head());
}

TEST_F(RingTest, BlockEndingAtTheEndWithTailAtStartGoesToBacking) {
    CircularBufferAllocator ring(&backing, 64);
    // Header 4 + data 60 would fill the region exactly and head would meet
    // the tail, which reads as empty.
    void* whole = ring.allocate(57, 4);
    EXPECT_FALSE(whole >= ring.begin() && whole < ring.end());
    // The head did not move, so nothing was placed in the ring.
    EXPECT_EQ(ring.head(), ring.begin());
    // One byte less leaves a word free and stays in the ring.
    void* p = ring.allocate(53, 4);
    EXPECT_EQ(static_cast<uint8_t*>(p), ring.begin() + 4);
    ring.deallocate(whole);
    ring.deallocate(p);
    EXPECT_EQ(ring.tail(), ring.head());
}

TEST_F(RingTest, OversizedRequestsGoToBackingAndBack) {
    CircularBufferAllocator ring(&backing, 64);
    // 58 + 3 + 4 > 64.
    void* big = ring.allocate(58, 4);
    EXPECT_FALSE(big >= ring.begin() && big < ring.end());
    EXPECT_EQ(ring.head(), ring.begin());
    ring.deallocate(big);
    EXPECT_EQ(backing.live(), 1);
    // A size near 2^64 must not wrap the size check around.
    EXPECT_EQ(ring.allocate(UINT64_MAX - 2, 4), nullptr);
}

TEST_F(RingTest, AlignmentPaddingIsSkippedOnRelease) {
    CircularBufferAllocator ring(&backing, 256);
    const uint8_t* begin = ring.begin();
    void* first = ring.allocate(8, 4); // header at 0, head at 12
    ASSERT_EQ(ring.head(), begin + 12);
    void* spacer = ring.allocate(4, 4); // head 20: 4 past a multiple of 16
    ASSERT_EQ(ring.head(), begin + 20);
    // The data must start on a 16-byte boundary, so the header goes at 20 and the words at 24 and
    // 28 become padding.
    auto* aligned = static_cast<uint8_t*>(ring.allocate(10, 16));
    EXPECT_EQ(aligned, begin + 32);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
    EXPECT_EQ(wordAt(begin + 24), 0xFFFFFFFFu);
    EXPECT_EQ(wordAt(begin + 28), 0xFFFFFFFFu);
    // 24 is the 8 padding bytes plus the 10 data bytes rounded up to 16.
    EXPECT_EQ(wordAt(begin + 20), 24u) << "header covers padding and the rounded data";
    ring.deallocate(aligned);
    // Release keeps the size and sets the top bit, so the tail can later step over the whole
    // record.
    EXPECT_EQ(wordAt(begin + 20), 0x80000000u | 24u);
    // Only when first goes can the tail leave the start. Freeing spacer then lets it run through
    // the already released aligned record up to the head.
    ring.deallocate(first);
    ring.deallocate(spacer);
    EXPECT_EQ(ring.tail(), ring.head());
}

TEST_F(RingTest, MissingRegionServesEverythingFromBacking) {
    // With the region refused, begin() is null, and every later request is served by backing once
    // it accepts again.
    backing.setRefusing(true);
    CircularBufferAllocator ring(&backing, 4096);
    EXPECT_EQ(ring.begin(), nullptr);
    backing.setRefusing(false);
    void* p = ring.allocate(16, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(backing.holds(p));
    ring.deallocate(p);
    EXPECT_EQ(backing.live(), 0);
}

TEST_F(RingTest, FifoTrafficNeverOverlapsLiveBlocks) {
    // A long first-in, first-out run with mixed sizes and alignments: every
    // block's bytes must survive until it is freed.
    CircularBufferAllocator ring(&backing, 4096);
    struct Live {
        uint8_t* p;
        uint32_t n;
        uint8_t fill;
    };
    // A 64-entry FIFO in which head indexes the oldest live block and count the number live, so
    // blocks are freed in the order they were taken.
    Live queue[64];
    int head = 0, count = 0;
    uint32_t seed = 12345;
    for (int step = 0; step < 20000; ++step) {
        // A linear congruential step. It pushes when the queue is empty, never when 64 blocks are
        // live, and otherwise unless (seed >> 16) % 3 is 0.
        seed = seed * 1103515245 + 12345;
        const bool push = count == 0 || (count < 64 && (seed >> 16) % 3 != 0);
        if (push) {
            // Sizes run from 1 to 700, and alignments are 1 through 32 in powers of two.
            const uint32_t n = 1 + (seed >> 8) % 700;
            const uint64_t alignment = uint64_t{1} << ((seed >> 4) % 6);
            auto* p = static_cast<uint8_t*>(ring.allocate(n, alignment));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            // The fill is the low byte of the step, so neighbouring blocks get different patterns
            // and an overlap shows up on the check.
            const auto fill = static_cast<uint8_t>(step);
            std::memset(p, fill, n);
            queue[(head + count++) % 64] = Live{p, n, fill};
        } else {
            Live& oldest = queue[head];
            for (uint32_t i = 0; i < oldest.n; ++i) {
                ASSERT_EQ(oldest.p[i], oldest.fill) << "block overwritten at step " << step;
            }
            ring.deallocate(oldest.p);
            head = (head + 1) % 64;
            --count;
        }
    }
    while (count-- > 0) {
        ring.deallocate(queue[head].p);
        head = (head + 1) % 64;
    }
    EXPECT_EQ(ring.tail(), ring.head());
    // Only the region is left live, so every block that fell back to backing was returned.
    EXPECT_EQ(backing.live(), 1);
}
