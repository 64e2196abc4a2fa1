/*
 * Tests MemoryInputStream against a 10-byte block: clamped reads, non-advancing peeks,
 * all-or-nothing skips, bounded seeks, and failure without a block.
 */
#include <gtest/gtest.h>

#include "input/MemoryInputStream.h"

using namespace Veradin;

TEST(MemoryInputStreamTest, ReadPeekSkipAndSeekStayInsideTheBlock) {
    const uint8_t block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryInputStream stream(block, sizeof block);
    uint8_t b[16];
    EXPECT_EQ(stream.peek(b, 4), 4);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.read(b, 4), 4);
    EXPECT_EQ(b[3], 3);
    EXPECT_TRUE(stream.skip(6));
    // At the end of the block, a skip of 1 fails and the position stays at 10.
    EXPECT_FALSE(stream.skip(1));
    EXPECT_EQ(stream.tell(), 10);
    EXPECT_TRUE(stream.seek(10));
    EXPECT_EQ(stream.read(b, 4), 0);
    // Seeking to the size is allowed, but one byte past it fails without moving the position.
    EXPECT_FALSE(stream.seek(11));
    EXPECT_EQ(stream.tell(), 10);
    EXPECT_TRUE(stream.seek(8));
    // Only the last two bytes remain after offset 8.
    EXPECT_EQ(stream.read(b, 16), 2);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(stream.size(), 10);
    EXPECT_TRUE(stream.rewind());
    EXPECT_EQ(stream.tell(), 0);
}

TEST(MemoryInputStreamTest, EveryOperationFailsWithoutABlock) {
    MemoryInputStream stream;
    uint8_t b[4];
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.read(b, 4), -1);
    EXPECT_EQ(stream.peek(b, 4), -1);
    EXPECT_EQ(stream.size(), -1);
    EXPECT_EQ(stream.tell(), -1);
    // Without a block, even a skip of 0 fails.
    EXPECT_FALSE(stream.skip(0));
    EXPECT_FALSE(stream.seek(0));
    EXPECT_FALSE(stream.rewind());
    stream.attach(b, 4);
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.size(), 4);
}
