#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace MakeRecording {

using Bytes = std::vector<uint8_t>;

// Appends fixed-width integers in the byte orders the container and codec headers need.
class ByteAppender {
public:
    explicit ByteAppender(Bytes& out) : out_(out) {}

    void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void le16(uint32_t v) { le(v, 2); }
    void le32(uint32_t v) { le(v, 4); }
    void be16(uint32_t v) { be(v, 2); }
    void be24(uint32_t v) { be(v, 3); }
    void be32(uint32_t v) { be(v, 4); }
    void be64(uint64_t v) { be(v, 8); }
    void text(const std::string& s) { append(s.data(), s.size()); }
    void bytes(const Bytes& b) { append(b.data(), b.size()); }

private:
    // Resize and copy: GCC 12 warns falsely about inserting a range into an empty vector.
    void append(const void* data, size_t n) {
        if (n == 0)
            return;
        const size_t old = out_.size();
        out_.resize(old + n);
        std::memcpy(out_.data() + old, data, n);
    }
    void le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void be(uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    Bytes& out_;
};

} // namespace MakeRecording
