/*
 * Reads bytes from an attached, unowned file through one allocator-provided buffer, or straight
 * from the file when no buffer could be allocated. The file position just past the buffered bytes
 * is cached in filePosition_, which may be -1 and is then fetched again on the next use. fill
 * refills the buffer once it is fully consumed, and readDirect bypasses it. tell subtracts the
 * unread buffered bytes from the cached position. skip, seek and size keep that position
 * consistent or mark it unknown.
 */
#include "input/FileInputStream.h"

#include <algorithm>
#include <cstring>

namespace Veradin {

// A null buffer from the allocator is allowed: read then goes only through readDirect, and peek
// fails with -1.
FileInputStream::FileInputStream(Allocator* allocator) : allocator_(allocator) {
    buffer_ = static_cast<uint8_t*>(allocator_->allocate(capacity_, 16));
}

FileInputStream::FileInputStream(Allocator* allocator, FileHandle* file)
    : FileInputStream(allocator) {
    attach(file);
}

FileInputStream::~FileInputStream() {
    allocator_->deallocate(buffer_);
}

void FileInputStream::attach(FileHandle* file) {
    file_ = file;
    emptyBuffer();
    // A null or closed file leaves the position unknown; fetchFilePosition asks the file again
    // when it is next needed.
    filePosition_ = file_ != nullptr && file_->isOpen() ? file_->position() : -1;
}

void FileInputStream::detach() {
    file_ = nullptr;
    filePosition_ = -1;
    emptyBuffer();
}

bool FileInputStream::isOpen() const {
    return file_ != nullptr && file_->isOpen();
}

// Callers check file_ for null before calling. The file is queried only when the cached position
// is -1, and a negative answer keeps it unknown.
bool FileInputStream::fetchFilePosition() {
    if (filePosition_ < 0) {
        filePosition_ = file_->position();
    }
    return filePosition_ >= 0;
}

bool FileInputStream::fill() {
    // Unread bytes remain, so the buffer is not refilled; this is also why peek does not consume
    // data.
    if (index_ != count_) {
        return true;
    }
    if (!fetchFilePosition()) {
        return false;
    }
    const int64_t got = file_->read(buffer_, capacity_);
    if (got < 0) {
        return false;
    }
    filePosition_ += got;
    index_ = 0;
    // The read asked for at most capacity_ bytes, so the count fits in 32 bits. A count of 0
    // leaves index_ == count_, which read and peek take as end of file.
    count_ = static_cast<uint32_t>(got);
    return true;
}

int64_t FileInputStream::readDirect(uint8_t* dst, uint64_t n) {
    if (!fetchFilePosition()) {
        return -1;
    }
    uint64_t done = 0;
    // A file read may return fewer bytes than asked for, so the loop continues until n bytes, end
    // of file (0) or failure.
    while (done < n) {
        const int64_t got = file_->read(dst + done, n - done);
        if (got < 0) {
            filePosition_ = -1;
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<uint64_t>(got);
    }
    filePosition_ += static_cast<int64_t>(done);
    return static_cast<int64_t>(done);
}

int64_t FileInputStream::read(void* dst, uint64_t n) {
    if (file_ == nullptr) {
        return -1;
    }
    auto* out = static_cast<uint8_t*>(dst);
    if (buffer_ == nullptr) {
        return readDirect(out, n);
    }
    uint64_t done = 0;
    while (done < n) {
        const uint64_t remaining = n - done;
        // With the buffer empty, whole multiples of the buffer go straight to the file. For
        // example, n = 10000 sends 8192 directly, and the remaining 1808 come from one 4096-byte
        // fill.
        if (index_ == count_ && remaining >= capacity_) {
            const uint64_t direct = remaining - remaining % capacity_;
            const int64_t got = readDirect(out + done, direct);
            if (got < 0) {
                return -1;
            }
            done += static_cast<uint64_t>(got);
            // A short direct read means the file ended.
            if (static_cast<uint64_t>(got) < direct) {
                break;
            }
            continue;
        }
        if (!fill()) {
            filePosition_ = -1;
            return -1;
        }
        // fill succeeded but found nothing, which is end of file; the bytes copied so far are
        // returned.
        if (index_ == count_) {
            break;
        }
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(remaining, count_ - index_));
        std::memcpy(out + done, buffer_ + index_, take);
        index_ += take;
        done += take;
    }
    return static_cast<int64_t>(done);
}

int64_t FileInputStream::peek(void* dst, uint64_t n) {
    if (file_ == nullptr || buffer_ == nullptr) {
        return -1;
    }
    if (!fill()) {
        filePosition_ = -1;
        return -1;
    }
    // At most the unread part of the buffer is returned, and index_ is left unchanged. With 4000
    // of 4096 bytes consumed, peek(512) returns 96.
    const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(n, count_ - index_));
    std::memcpy(dst, buffer_ + index_, take);
    return take;
}

int64_t FileInputStream::size() {
    if (file_ == nullptr || !fetchFilePosition()) {
        return -1;
    }
    if (file_->seekToEnd()) {
        const int64_t end = file_->position();
        // Seeking back to filePosition_, which is the offset just past the buffered bytes, keeps
        // the buffer valid. If any step fails, the buffer is dropped and the position becomes
        // unknown.
        if (end >= 0 && file_->seekTo(filePosition_)) {
            return end;
        }
    }
    emptyBuffer();
    filePosition_ = -1;
    return -1;
}

int64_t FileInputStream::tell() {
    if (file_ == nullptr) {
        return -1;
    }
    if (buffer_ == nullptr) {
        return file_->position();
    }
    if (!fetchFilePosition()) {
        return filePosition_;
    }
    // The read position is the cached position minus the unread buffered bytes: 12288 - (4096 -
    // 1808) = 10000.
    return filePosition_ - (count_ - index_);
}

bool FileInputStream::skip(uint64_t n) {
    if (file_ == nullptr) {
        return false;
    }
    // Buffered bytes are consumed first. Any rest is a relative seek from the file's position,
    // which lies just past the buffer, so emptying the buffer first keeps tell consistent.
    const uint32_t buffered = static_cast<uint32_t>(std::min<uint64_t>(n, count_ - index_));
    index_ += buffered;
    if (buffered == n) {
        return true;
    }
    emptyBuffer();
    filePosition_ = -1;
    return n - buffered <= static_cast<uint64_t>(INT64_MAX) &&
           file_->seekBy(static_cast<int64_t>(n - buffered));
}

bool FileInputStream::seek(uint64_t position) {
    if (file_ == nullptr) {
        return false;
    }
    emptyBuffer();
    // Positions above INT64_MAX cannot be passed to seekTo; they fail and leave the position
    // unknown.
    if (position > static_cast<uint64_t>(INT64_MAX) ||
        !file_->seekTo(static_cast<int64_t>(position))) {
        filePosition_ = -1;
        return false;
    }
    filePosition_ = static_cast<int64_t>(position);
    return true;
}

bool FileInputStream::rewind() {
    return seek(0);
}

} // namespace Veradin
