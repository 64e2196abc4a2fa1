#pragma once

#include <cstdint>

#include "input/InputStream.h"

namespace Veradin {

// A read-only view of a memory block that the caller keeps alive. Without a
// block every operation fails.
class MemoryInputStream final : public InputStream {
public:
    MemoryInputStream() = default;
    MemoryInputStream(const void* data, uint64_t size) { attach(data, size); }

    void attach(const void* data, uint64_t size);

    bool isOpen() const override { return data_ != nullptr; }
    int64_t read(void* dst, uint64_t n) override;
    int64_t peek(void* dst, uint64_t n) override;
    int64_t size() override;
    int64_t tell() override;
    bool skip(uint64_t n) override;
    bool seek(uint64_t position) override;
    bool rewind() override;

private:
    const uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

} // namespace Veradin
