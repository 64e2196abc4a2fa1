#pragma once

#include <cstdint>

namespace Veradin {

// A file opened by UTF-8 path. Not synchronised: each user keeps its own.
class FileHandle {
public:
    enum Flags : uint32_t {
        Read = 1,
        Write = 2,
        Append = 4,  // write, positioned at the end after opening
        Share = 8,   // others may read and write meanwhile (always so on POSIX)
        Create = 16, // create or truncate
    };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Read and write access with Write or Append, read only with Read alone,
    // otherwise fails. Create truncates or creates; Write or Append alone
    // opens or creates; otherwise the file must exist.
    bool open(const char* path, uint32_t flags);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    uint32_t flags() const { return flags_; }

    // Bytes read (0 at the end of the file), or -1.
    int64_t read(void* buffer, uint64_t size);
    // Bytes written, or -1.
    int64_t write(const void* buffer, uint64_t size);
    // The current position, or -1.
    int64_t position() const;
    bool seekTo(int64_t offset);
    bool seekBy(int64_t offset);
    bool seekToEnd();

private:
    int fd_ = -1;
    uint32_t flags_ = 0;
};

} // namespace Veradin
