/*
 * Decodes EBML identifiers, sizes, big-endian numbers, floats and texts from the input stream, and
 * walks the children of a master element. readElementHeader and readElementHeaderUpTo build on
 * readId and readSize, then check the result against an absolute limit taken from stream
 * positions. parseChildren reads each child header against the parent's end and either hands the
 * child to a table handler or skips it. Every method returns false on a short read or an
 * out-of-range value, and leaves the stream wherever reading stopped.
 */
#include "demuxers/matroska/EbmlReader.h"

#include <cstring>

namespace Veradin {

namespace {

// 1-based position of the highest set bit among the `bits` highest bits of
// `byte`; 0 when none of them is set.
uint32_t markerLength(uint8_t byte, uint32_t bits) {
    // Scans from the most significant bit downwards; for byte 0x40 with bits 4, bit 0x80 is clear
    // and 0x40 is set, giving 2.
    for (uint32_t i = 0; i < bits; ++i) {
        if ((byte & (0x80u >> i)) != 0) {
            return i + 1;
        }
    }
    return 0;
}

} // namespace

bool EbmlReader::readId(uint32_t& id) {
    uint8_t bytes[4];
    if (input_->read(bytes, 1) != 1) {
        return false;
    }
    // Only four marker positions are allowed, so a first byte below 0x10 yields 0 and fails.
    const uint32_t length = markerLength(bytes[0], 4);
    if (length == 0 || (length > 1 && input_->read(bytes + 1, length - 1) != length - 1)) {
        return false;
    }
    id = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // The marker bit stays in the identifier: bytes 0x42 0x86 give 0x4286.
        id = id << 8 | bytes[i];
    }
    return true;
}

bool EbmlReader::readSize(uint64_t& size) {
    uint8_t bytes[8];
    if (input_->read(bytes, 1) != 1) {
        return false;
    }
    const uint32_t length = markerLength(bytes[0], 8);
    if (length == 0 || (length > 1 && input_->read(bytes + 1, length - 1) != length - 1)) {
        return false;
    }
    // Masks off the marker bit and everything above it; with length 2, 0xFF >> 2 = 0x3F keeps the
    // six data bits of the first byte.
    uint64_t value = bytes[0] & (0xFFu >> length);
    for (uint32_t i = 1; i < length; ++i) {
        value = value << 8 | bytes[i];
    }
    // A length of n gives 7n data bits. A one-byte 0xFF decodes to 0x7F, which equals allOnes and
    // so means unknown size.
    const uint64_t allOnes = (uint64_t{1} << (7 * length)) - 1;
    size = value == allOnes ? kEbmlUnknownSize : value;
    return true;
}

bool EbmlReader::readElementHeader(uint64_t limit, uint32_t& id, uint64_t& size) {
    if (!readId(id)) {
        return false;
    }
    const int64_t afterId = input_->tell();
    // The identifier must end no later than limit before the size is read.
    if (afterId < 0 || static_cast<uint64_t>(afterId) > limit || !readSize(size)) {
        return false;
    }
    // An unknown size cannot be checked against the limit and passes as it is.
    if (size == kEbmlUnknownSize) {
        return true;
    }
    const int64_t data = input_->tell();
    // Compares size with the room left rather than adding data + size, so a huge size cannot
    // overflow; with data 100 and limit 150, sizes up to 50 pass.
    return data >= 0 && static_cast<uint64_t>(data) <= limit &&
           size <= limit - static_cast<uint64_t>(data);
}

bool EbmlReader::readElementHeaderUpTo(uint64_t limit, uint32_t& id, uint64_t& size) {
    if (!readId(id)) {
        return false;
    }
    const int64_t afterId = input_->tell();
    if (afterId < 0 || static_cast<uint64_t>(afterId) > limit || !readSize(size)) {
        return false;
    }
    const int64_t data = input_->tell();
    if (data < 0 || static_cast<uint64_t>(data) > limit) {
        return false;
    }
    // Unlike readElementHeader, a size too large for the remaining input becomes unknown instead
    // of failing, so callers can read up to the cut.
    if (size != kEbmlUnknownSize && size > limit - static_cast<uint64_t>(data)) {
        size = kEbmlUnknownSize;
    }
    return true;
}

bool EbmlReader::readUnsigned(uint64_t size, uint64_t& value) {
    uint8_t bytes[8];
    // Size 0 and sizes over 8 are rejected before reading, so the local buffer is never overrun; a
    // zero-length integer fails rather than reading as 0.
    if (size < 1 || size > 8 || input_->read(bytes, size) != static_cast<int64_t>(size)) {
        return false;
    }
    value = 0;
    for (uint64_t i = 0; i < size; ++i) {
        // Big-endian accumulation: bytes 0x01 0x00 give 256.
        value = value << 8 | bytes[i];
    }
    return true;
}

bool EbmlReader::readUnsigned32(uint64_t size, uint32_t& value) {
    uint64_t wide;
    if (!readUnsigned(size, wide) || wide > UINT32_MAX) {
        return false;
    }
    value = static_cast<uint32_t>(wide);
    return true;
}

bool EbmlReader::readUnsigned16(uint64_t size, uint16_t& value) {
    uint64_t wide;
    if (!readUnsigned(size, wide) || wide > UINT16_MAX) {
        return false;
    }
    value = static_cast<uint16_t>(wide);
    return true;
}

bool EbmlReader::readFloat(uint64_t size, double& value) {
    uint64_t bits;
    // Only 4 or 8 bytes are accepted. The bit pattern is read as a big-endian integer and then
    // reinterpreted.
    if ((size != 4 && size != 8) || !readUnsigned(size, bits)) {
        return false;
    }
    if (size == 4) {
        const auto narrow = static_cast<uint32_t>(bits);
        float single;
        // memcpy reinterprets the 32-bit pattern as a float, which is then widened to double.
        std::memcpy(&single, &narrow, sizeof single);
        value = single;
    } else {
        std::memcpy(&value, &bits, sizeof value);
    }
    return true;
}

bool EbmlReader::readText(uint64_t size, char* text, uint32_t capacity) {
    // Keeps at most capacity - 1 bytes so that the terminator fits; size 200 with capacity 128
    // keeps 127 bytes and skips 73.
    const uint64_t kept = size < capacity - 1 ? size : capacity - 1;
    if (input_->read(text, kept) != static_cast<int64_t>(kept)) {
        return false;
    }
    text[kept] = '\0';
    // Skipping the excess leaves the stream at the element's end, as parseChildren expects of a
    // handler.
    return kept == size || input_->skip(size - kept);
}

bool EbmlReader::parseChildren(const Child* table, uint64_t parentSize) {
    // Without a known size there is no end to stop at.
    if (parentSize == kEbmlUnknownSize) {
        return false;
    }
    int64_t position = input_->tell();
    if (position < 0) {
        return false;
    }
    // end is absolute, and each child header is checked against it, so no accepted child reaches
    // past the parent.
    const uint64_t end = static_cast<uint64_t>(position) + parentSize;
    while (static_cast<uint64_t>(position) < end) {
        uint32_t id;
        uint64_t size;
        if (!readElementHeader(end, id, size) || size == kEbmlUnknownSize) {
            return false;
        }
        const Child* row = table;
        // Linear search up to the row with id 0; the first matching row wins.
        while (row->id != 0 && row->id != id) {
            ++row;
        }
        if (row->id != 0) {
            // The handler starts with the stream at the child's payload and must leave it at the
            // payload's end.
            if (!row->handler(*this, size, row->context)) {
                return false;
            }
        } else if (!input_->skip(size)) {
            return false;
        }
        position = input_->tell();
        if (position < 0) {
            return false;
        }
    }
    // Fails when the last handler read past its child's end, leaving position beyond end.
    return static_cast<uint64_t>(position) == end;
}

} // namespace Veradin
