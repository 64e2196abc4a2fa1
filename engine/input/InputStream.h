#pragma once

#include <cstdint>

namespace Veradin {

// A readable, seekable byte stream. Positions and sizes are 64-bit byte
// counts. Operations report failure only through their results (-1 or
// false) and never log; callers turn failures into their own messages.
// Not synchronised: one thread uses a stream at a time.
class InputStream {
public:
    virtual ~InputStream() = default;
    // The stream has a source.
    virtual bool isOpen() const = 0;
    // Copies up to n bytes to dst and advances: the count copied, 0 at the
    // end, -1 on failure.
    virtual int64_t read(void* dst, uint64_t n) = 0;
    // Copies up to n bytes without advancing (a file stream returns at most
    // one buffer); -1 on failure.
    virtual int64_t peek(void* dst, uint64_t n) = 0;
    // Total size in bytes, -1 on failure.
    virtual int64_t size() = 0;
    // Current position, -1 on failure.
    virtual int64_t tell() = 0;
    virtual bool skip(uint64_t n) = 0;
    virtual bool seek(uint64_t position) = 0;
    virtual bool rewind() = 0;
};

} // namespace Veradin
