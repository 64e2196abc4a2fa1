/*
 * Wraps a POSIX file descriptor. open maps the flags to open(2) modes and rejects directories,
 * reads and writes retry on EINTR, and positioning goes through lseek. A descriptor of -1 means
 * closed, and every operation checks it first.
 */
#include "platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Veradin {

FileHandle::~FileHandle() {
    close();
}

bool FileHandle::open(const char* path, uint32_t flags) {
    // Any current file is closed first, so a failed open leaves the handle closed.
    close();
    if (path == nullptr) {
        return false;
    }
    int mode = 0;
    if ((flags & (Write | Append)) != 0) {
        mode = O_RDWR;
    } else if ((flags & Read) != 0) {
        mode = O_RDONLY;
    } else {
        return false;
    }
    if ((flags & Create) != 0) {
        // Without Create, the writing modes still create a missing file but keep the contents of
        // an existing one.
        mode |= O_CREAT | O_TRUNC;
    } else if ((flags & (Write | Append)) != 0) {
        mode |= O_CREAT;
    }
    int fd = -1;
    do {
        // O_CLOEXEC closes the descriptor in any program started through exec. The 0644 mode
        // applies only when a file is created.
        fd = ::open(path, mode | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // open(2) can succeed on a directory for read-only access, so fstat screens directories out.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    flags_ = flags;
    // fd_ and flags_ are set before seekToEnd because it checks fd_.
    if ((flags & Append) != 0 && !seekToEnd()) {
        close();
        return false;
    }
    return true;
}

void FileHandle::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int64_t FileHandle::read(void* buffer, uint64_t size) {
    if (fd_ < 0) {
        return -1;
    }
    ssize_t n = 0;
    do {
        // One read may return fewer bytes than asked without having reached the end of the file.
        n = ::read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

int64_t FileHandle::write(const void* buffer, uint64_t size) {
    if (fd_ < 0) {
        return -1;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    uint64_t done = 0;
    // Short writes loop until every byte is out. An error after some bytes have been written
    // reports that count rather than -1.
    while (done < size) {
        ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t FileHandle::position() const {
    if (fd_ < 0) {
        return -1;
    }
    // lseek itself returns -1 on failure.
    return lseek(fd_, 0, SEEK_CUR);
}

bool FileHandle::seekTo(int64_t offset) {
    return fd_ >= 0 && lseek(fd_, offset, SEEK_SET) >= 0;
}

bool FileHandle::seekBy(int64_t offset) {
    return fd_ >= 0 && lseek(fd_, offset, SEEK_CUR) >= 0;
}

bool FileHandle::seekToEnd() {
    return fd_ >= 0 && lseek(fd_, 0, SEEK_END) >= 0;
}

} // namespace Veradin
