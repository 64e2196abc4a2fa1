/*
 * Tests FileInputStream against temporary files with a known byte pattern. The tests cover
 * buffered and direct reads, peeking, seeking, skipping, size, running without a buffer, and
 * failing without a file. Each TempFile is opened for reading and removed when the test ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "CountingAllocator.h"
#include "input/FileInputStream.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

// A temporary file whose byte i is (i * 7 + i / 251) mod 256, opened for reading.
class TempFile {
public:
    explicit TempFile(size_t size) {
        char name[] = "/tmp/veradin-input-XXXXXX";
        // mkstemp replaces the X's with a unique name and opens the file; the descriptor is used
        // only to write the bytes.
        const int fd = mkstemp(name);
        path_ = name;
        bytes_.resize(size);
        for (size_t i = 0; i < size; ++i) {
            bytes_[i] = static_cast<uint8_t>(i * 7 + i / 251);
        }
        if (size != 0) {
            EXPECT_EQ(write(fd, bytes_.data(), size), static_cast<ssize_t>(size));
        }
        close(fd);
        EXPECT_TRUE(file.open(path_.c_str(), FileHandle::Read));
    }
    ~TempFile() {
        file.close();
        std::remove(path_.c_str());
    }
    std::vector<uint8_t> slice(size_t from, size_t n) const {
        return {bytes_.begin() + from, bytes_.begin() + from + n};
    }

    FileHandle file;

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
};

// One allocator shared by every test that wants the stream to get its buffer.
MallocAllocator heap;

} // namespace

TEST(FileInputStreamTest, PeekReturnsWhatTheFileHoldsAndZeroWhenEmpty) {
    TempFile small(100);
    FileInputStream stream(&heap, &small.file);
    std::vector<uint8_t> out(512);
    // A peek larger than the file returns the whole 100 bytes and leaves the stream at 0.
    EXPECT_EQ(stream.peek(out.data(), 512), 100);
    EXPECT_EQ(stream.tell(), 0);
    out.resize(100);
    EXPECT_EQ(out, small.slice(0, 100));

    TempFile empty(0);
    FileInputStream emptyStream(&heap, &empty.file);
    EXPECT_EQ(emptyStream.peek(out.data(), 512), 0);
    EXPECT_EQ(emptyStream.read(out.data(), 512), 0);
}

TEST(FileInputStreamTest, LargeReadBypassesTheBufferForWholeBuffers) {
    TempFile data(20000);
    FileInputStream stream(&heap, &data.file);
    std::vector<uint8_t> out(10000);
    // 10000 = 8192 direct + 1808 from the buffer. The file therefore ends at 12288, while tell
    // reports 10000.
    EXPECT_EQ(stream.read(out.data(), 10000), 10000);
    EXPECT_EQ(out, data.slice(0, 10000));
    // 8192 bytes went directly, the remaining 1808 through one 4096-byte fill.
    EXPECT_EQ(data.file.position(), 8192 + 4096);
    EXPECT_EQ(stream.tell(), 10000);
}

TEST(FileInputStreamTest, SmallReadsAcrossBuffersAndTheEnd) {
    TempFile data(10000);
    FileInputStream stream(&heap, &data.file);
    std::vector<uint8_t> all;
    uint8_t chunk[333];
    int64_t got;
    // 333-byte chunks cross the 4096-byte buffer edges; 30 full chunks are followed by one of 10
    // bytes, then 0.
    while ((got = stream.read(chunk, sizeof chunk)) > 0) {
        all.insert(all.end(), chunk, chunk + got);
    }
    EXPECT_EQ(got, 0);
    EXPECT_EQ(all, data.slice(0, 10000));
    EXPECT_EQ(stream.tell(), 10000);
}

TEST(FileInputStreamTest, SeekInsideTheBufferRepositions) {
    TempFile data(5000);
    FileInputStream stream(&heap, &data.file);
    uint8_t b[16];
    ASSERT_EQ(stream.read(b, 10), 10);
    // Seeking discards the buffered bytes, so the next read refills from offset 3.
    ASSERT_TRUE(stream.seek(3));
    ASSERT_EQ(stream.read(b, 16), 16);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 16), data.slice(3, 16));
    ASSERT_TRUE(stream.seek(4990));
    // Only 10 bytes remain after offset 4990 in the 5000-byte file.
    EXPECT_EQ(stream.read(b, 16), 10);
    EXPECT_TRUE(stream.rewind());
    EXPECT_EQ(stream.tell(), 0);
}

TEST(FileInputStreamTest, SkipWithinAndBeyondTheBuffer) {
    TempFile data(9000);
    FileInputStream stream(&heap, &data.file);
    uint8_t b[4];
    ASSERT_EQ(stream.read(b, 4), 4);
    // The first read filled 4096 bytes, so this skip stays inside the buffer.
    ASSERT_TRUE(stream.skip(100));
    EXPECT_EQ(stream.tell(), 104);
    // 3992 bytes come from the buffer and the remaining 1008 from a relative seek on the file.
    ASSERT_TRUE(stream.skip(5000));
    EXPECT_EQ(stream.tell(), 5104);
    ASSERT_EQ(stream.read(b, 4), 4);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), data.slice(5104, 4));
    // The test expects a skip past the end to succeed and the next read to report the end with 0.
    EXPECT_TRUE(stream.skip(100000));
    EXPECT_EQ(stream.read(b, 4), 0);
}

TEST(FileInputStreamTest, SizeLeavesThePositionUnchanged) {
    TempFile data(7000);
    FileInputStream stream(&heap, &data.file);
    uint8_t b[50];
    ASSERT_EQ(stream.read(b, 50), 50);
    // size returns the file to 4096, just past the buffer, so the next read still continues at
    // offset 50.
    EXPECT_EQ(stream.size(), 7000);
    EXPECT_EQ(stream.tell(), 50);
    ASSERT_EQ(stream.read(b, 5), 5);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 5), data.slice(50, 5));
}

TEST(FileInputStreamTest, WorksWithoutItsBuffer) {
    TempFile data(300);
    // peek's -1 below shows that this allocator gave the stream no buffer.
    Testing::CountingAllocator none(0);
    FileInputStream stream(&none, &data.file);
    uint8_t b[200];
    EXPECT_EQ(stream.peek(b, 10), -1);
    ASSERT_EQ(stream.read(b, 200), 200);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 200), data.slice(0, 200));
    EXPECT_EQ(stream.tell(), 200);
    // Only 100 of the 300 bytes remain.
    EXPECT_EQ(stream.read(b, 200), 100);
}

TEST(FileInputStreamTest, EveryOperationFailsWithoutAFile) {
    FileInputStream stream(&heap);
    uint8_t b[4];
    EXPECT_FALSE(stream.isOpen());
    EXPECT_EQ(stream.read(b, 4), -1);
    EXPECT_EQ(stream.peek(b, 4), -1);
    EXPECT_EQ(stream.size(), -1);
    EXPECT_EQ(stream.tell(), -1);
    EXPECT_FALSE(stream.skip(1));
    EXPECT_FALSE(stream.seek(0));
    EXPECT_FALSE(stream.rewind());

    TempFile data(10);
    stream.attach(&data.file);
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.read(b, 4), 4);
    stream.detach();
    EXPECT_FALSE(stream.isOpen());
    // After detach the stream fails again, like a stream that never had a file.
    EXPECT_EQ(stream.read(b, 4), -1);
}
