/*
 * Serializes EBML elements into an in-memory buffer. Ids are written as given, while sizes and
 * integers use the fewest bytes they need. A master reserves an 8-byte size field, and endMaster
 * or patch fills it in later through the offset startMaster returned.
 */
#include "EbmlWriter.h"

#include <cstring>

namespace MakeRecording {

void EbmlWriter::id(uint32_t id) {
    // Ids already carry their length marker, so only leading zero bytes are dropped: 0x1A45DFA3
    // takes 4 bytes and 0xAE takes one.
    int n = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
    for (int i = n - 1; i >= 0; --i)
        buffer_.push_back(static_cast<uint8_t>(id >> (8 * i)));
}

void EbmlWriter::size(uint64_t size, int length) {
    // Unknown size is the 8-byte all-ones value: 0x01 followed by seven 0xFF.
    if (size == kUnknownSize) {
        buffer_.push_back(0x01);
        buffer_.insert(buffer_.end(), 7, 0xFF);
        return;
    }
    if (length == 0) {
        length = 1;
        // A length of n bytes holds 7n bits, all-ones being reserved.
        while (length < 8 && size >= (uint64_t{1} << (7 * length)) - 1)
            ++length;
    }
    // For 127, one byte would be the reserved 0xFF, so length becomes 2 and the marker bit 1 << 14
    // gives 0x40 0x7F. 126 fits in one byte as 0xFE.
    const uint64_t marked = size | (uint64_t{1} << (7 * length));
    for (int i = length - 1; i >= 0; --i)
        buffer_.push_back(static_cast<uint8_t>(marked >> (8 * i)));
}

void EbmlWriter::uint(uint32_t elementId, uint64_t value) {
    int n = 1;
    // A value of zero still takes one byte.
    while (n < 8 && (value >> (8 * n)) != 0)
        ++n;
    id(elementId);
    size(static_cast<uint64_t>(n));
    for (int i = n - 1; i >= 0; --i)
        buffer_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

size_t EbmlWriter::fixedUint(uint32_t elementId, uint64_t value) {
    id(elementId);
    size(8);
    const size_t offset = buffer_.size();
    for (int i = 7; i >= 0; --i)
        buffer_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return offset;
}

void EbmlWriter::sint(uint32_t elementId, int64_t value) {
    int n = 1;
    // Uses the smallest two's-complement width: -128 fits in one byte, while -129 needs two.
    while (n < 8 && (value < -(int64_t{1} << (8 * n - 1)) || value >= (int64_t{1} << (8 * n - 1))))
        ++n;
    id(elementId);
    size(static_cast<uint64_t>(n));
    for (int i = n - 1; i >= 0; --i)
        buffer_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

void EbmlWriter::floating(uint32_t elementId, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    id(elementId);
    size(8);
    for (int i = 7; i >= 0; --i)
        buffer_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void EbmlWriter::string(uint32_t elementId, const std::string& value) {
    id(elementId);
    size(value.size());
    buffer_.insert(buffer_.end(), value.begin(), value.end());
}

void EbmlWriter::binary(uint32_t elementId, const Bytes& value) {
    id(elementId);
    size(value.size());
    raw(value);
}

size_t EbmlWriter::startMaster(uint32_t elementId, bool unknownSize) {
    id(elementId);
    const size_t offset = buffer_.size();
    if (unknownSize)
        size(kUnknownSize);
    else
        size(0, 8);
    return offset;
}

void EbmlWriter::endMaster(size_t sizeOffset) {
    // A known-size placeholder reads 0x01 0x00 ..., so its second byte tells it apart from the
    // unknown-size marker. The size counts every byte after the 8-byte field.
    if (buffer_[sizeOffset] == 0x01 && buffer_[sizeOffset + 1] == 0xFF &&
        buffer_[sizeOffset + 7] == 0xFF)
        return; // unknown size stays unknown
    patch(buffer_, sizeOffset, buffer_.size() - sizeOffset - 8, true);
}

void EbmlWriter::patch(Bytes& buffer, size_t offset, uint64_t value, bool asSize) {
    // Bit 56 is the 8-byte length marker, which makes the leading byte 0x01.
    if (asSize)
        value |= uint64_t{1} << 56;
    for (int i = 0; i < 8; ++i)
        buffer[offset + i] = static_cast<uint8_t>(value >> (8 * (7 - i)));
}

} // namespace MakeRecording
