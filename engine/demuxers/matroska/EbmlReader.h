#pragma once

#include <cstdint>

#include "input/InputStream.h"

namespace Veradin {

// Element sizes whose data bits are all 1 mean "unknown size".
constexpr uint64_t kEbmlUnknownSize = 0xFFFFFFFFFFFFFF;

// Reads EBML elements from an input stream: identifiers (kept with their
// length-marker bits), sizes, numbers, texts, and the children of a master
// element through a table of handlers. Positions are absolute input offsets.
// Reports failure through its results only; callers log.
class EbmlReader {
public:
    // Handles one child element whose header was just read: `size` bytes of
    // payload follow and the handler must consume exactly them. False fails
    // the parent.
    using Handler = bool (*)(EbmlReader& reader, uint64_t size, void* context);

    // One row of a child table; a row with identifier 0 ends the table.
    struct Child {
        uint32_t id;
        Handler handler;
        void* context;
    };

    explicit EbmlReader(InputStream* input) : input_(input) {}

    InputStream* input() const { return input_; }

    // 1 to 4 bytes, the length given by the first set bit among the four
    // highest bits of the first byte.
    bool readId(uint32_t& id);
    // A variable-length integer of 1 to 8 bytes without its marker bit;
    // kEbmlUnknownSize when all data bits are 1.
    bool readSize(uint64_t& size);
    // Identifier and size; fails when the identifier ends beyond `limit` or
    // a known size reaches past it.
    bool readElementHeader(uint64_t limit, uint32_t& id, uint64_t& size);
    // As readElementHeader, where `limit` is the end of the input: a known
    // size reaching past it comes back as kEbmlUnknownSize (the element was
    // cut off there).
    bool readElementHeaderUpTo(uint64_t limit, uint32_t& id, uint64_t& size);
    // Big-endian, 1 to 8 bytes; the narrow variants fail when the value does
    // not fit.
    bool readUnsigned(uint64_t size, uint64_t& value);
    bool readUnsigned32(uint64_t size, uint32_t& value);
    bool readUnsigned16(uint64_t size, uint16_t& value);
    // 4 bytes (single precision) or 8 bytes (double precision).
    bool readFloat(uint64_t size, double& value);
    // Keeps the first min(size, capacity - 1) bytes, terminated, and skips
    // the rest.
    bool readText(uint64_t size, char* text, uint32_t capacity);
    // Hands each child of a parent of `parentSize` bytes (the input at the
    // first child) with a table row to its handler and skips the others.
    // Fails for a parent or child of unknown size, a child reaching past the
    // parent, a failing handler, or when the children do not end exactly at
    // the parent's end.
    bool parseChildren(const Child* table, uint64_t parentSize);

private:
    InputStream* input_;
};

} // namespace Veradin
