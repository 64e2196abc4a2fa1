#pragma once

#include <cstdint>

#include "input/InputStream.h"
#include "memory/Allocator.h"
#include "platform/FileHandle.h"

namespace Veradin {

// A buffered reader over an attached file. Small reads are served from a
// 4096-byte buffer; reads of a whole buffer or more go straight to the file.
// The file is not owned: the owner attaches it after opening it and detaches
// it before closing it. One thread at a time.
class FileInputStream final : public InputStream {
public:
    static constexpr uint32_t kCapacity = 4096;

    explicit FileInputStream(Allocator* allocator);
    FileInputStream(Allocator* allocator, FileHandle* file);
    ~FileInputStream() override;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    void attach(FileHandle* file);
    void detach();

    bool isOpen() const override;
    int64_t read(void* dst, uint64_t n) override;
    int64_t peek(void* dst, uint64_t n) override;
    int64_t size() override;
    int64_t tell() override;
    bool skip(uint64_t n) override;
    bool seek(uint64_t position) override;
    bool rewind() override;

private:
    bool fetchFilePosition();
    bool fill();
    int64_t readDirect(uint8_t* dst, uint64_t n);
    void emptyBuffer() { index_ = count_ = 0; }

    Allocator* allocator_;
    FileHandle* file_ = nullptr;
    uint8_t* buffer_ = nullptr;
    // Offset just past the last byte read from the file; -1 when unknown.
    int64_t filePosition_ = -1;
    uint32_t capacity_ = kCapacity;
    uint32_t index_ = 0;
    uint32_t count_ = 0;
};

} // namespace Veradin
