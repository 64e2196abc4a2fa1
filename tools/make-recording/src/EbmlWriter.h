#pragma once

#include "Bytes.h"

#include <cstdint>
#include <string>

namespace MakeRecording {

// Builds EBML elements into a byte buffer. Master elements get an 8-byte size field that is
// filled in when they end, or the reserved "unknown size" value.
class EbmlWriter {
public:
    static constexpr uint64_t kUnknownSize = ~uint64_t{0};

    const Bytes& bytes() const { return buffer_; }
    size_t size() const { return buffer_.size(); }
    void clear() { buffer_.clear(); }

    void id(uint32_t id);
    void size(uint64_t size, int length = 0);
    void uint(uint32_t id, uint64_t value);
    // An unsigned integer written with all 8 bytes, so it can be patched later in place.
    size_t fixedUint(uint32_t id, uint64_t value);
    void sint(uint32_t id, int64_t value);
    void floating(uint32_t id, double value);
    void string(uint32_t id, const std::string& value);
    void binary(uint32_t id, const Bytes& value);
    // Returns the offset of the master's size field, for `endMaster`.
    size_t startMaster(uint32_t id, bool unknownSize = false);
    void endMaster(size_t sizeOffset);
    void raw(const Bytes& b) { buffer_.insert(buffer_.end(), b.begin(), b.end()); }

    // An 8-byte big-endian value at `offset` (a size field or a fixedUint payload).
    static void patch(Bytes& buffer, size_t offset, uint64_t value, bool asSize);

private:
    Bytes buffer_;
};

} // namespace MakeRecording
