/*
 * Turns a Vorbis-comment block into one allocation that holds a TagList, its Tag array and all the
 * text. measure walks the block once, checking every length against the packet and totalling the
 * text. readVorbisComment sizes and allocates the block from those totals. fill then walks the
 * block again, copying the vendor and each comment behind the array, each ending in a NUL. fill
 * reads without checks because measure has already shown that every length fits.
 */
#include "demuxers/ogg/VorbisComment.h"

#include <cstring>

#include "logging/Log.h"

namespace Veradin {

namespace {

constexpr const char* kModule = "Ogg demuxer";

// Bounds-checked little-endian reader over one packet.
class CommentReader {
public:
    CommentReader(const uint8_t* data, uint32_t size, uint32_t position)
        : data_(data), size_(size), position_(position) {}

    // Compares the length against the bytes left instead of adding to the position, so a huge
    // length cannot wrap around; this needs position_ <= size_, which the caller's size >= prefix
    // check gives.
    bool read32(uint32_t& value) {
        if (size_ - position_ < 4) {
            return false;
        }
        const uint8_t* p = data_ + position_;
        value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        position_ += 4;
        return true;
    }
    // The next `n` bytes, or null when they run past the packet.
    const uint8_t* take(uint32_t n) {
        if (size_ - position_ < n) {
            return nullptr;
        }
        const uint8_t* p = data_ + position_;
        position_ += n;
        return p;
    }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_;
};

// Sizes the list: false when the block is damaged.
bool measure(const uint8_t* packet, uint32_t size, uint32_t prefix, uint32_t& vendorLength,
             uint32_t& count, uint64_t& textBytes) {
    CommentReader reader(packet, size, prefix);
    if (!reader.read32(vendorLength) || reader.take(vendorLength) == nullptr ||
        !reader.read32(count)) {
        return false;
    }
    textBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length;
        // A zero-length comment counts as damage, as does any length past the end. Each comment
        // needs length + 1 bytes: its '=' becomes the name's terminator and one more byte ends the
        // value.
        if (!reader.read32(length) || length == 0 || reader.take(length) == nullptr) {
            return false;
        }
        textBytes += static_cast<uint64_t>(length) + 1;
    }
    return true;
}

// Fills the list in `block`: false when a comment has no "=".
bool fill(uint8_t* block, const uint8_t* packet, uint32_t size, uint32_t prefix,
          uint32_t vendorLength, uint32_t count) {
    auto* list = reinterpret_cast<TagList*>(block);
    auto* entries = reinterpret_cast<Tag*>(block + sizeof(TagList));
    auto* text = reinterpret_cast<char*>(entries + count);
    CommentReader reader(packet, size, prefix);
    uint32_t length;
    // Re-reads the vendor length here and the count below only to move the reader on; measure has
    // already returned both.
    reader.read32(length);
    std::memcpy(text, reader.take(vendorLength), vendorLength);
    text[vendorLength] = '\0';
    list->vendor = text;
    list->vendorLength = vendorLength;
    list->entries = entries;
    list->count = count;
    text += vendorLength + 1;
    reader.read32(length);
    for (uint32_t i = 0; i < count; ++i) {
        reader.read32(length);
        const auto* comment = reinterpret_cast<const char*>(reader.take(length));
        const auto* equals = static_cast<const char*>(std::memchr(comment, '=', length));
        if (equals == nullptr) {
            return false;
        }
        const auto nameLength = static_cast<uint32_t>(equals - comment);
        std::memcpy(text, comment, length);
        // The '=' becomes the name's terminator. For "EMPTY=", length is 6 and nameLength is 5, so
        // the value starts at text + 6, the terminator written on the next line, and its length is
        // 0.
        text[nameLength] = '\0';
        text[length] = '\0';
        entries[i] = Tag{text, text + nameLength + 1, nameLength, length - nameLength - 1};
        text += length + 1;
    }
    return true;
}

} // namespace

bool readVorbisComment(StreamDescription& description, const uint8_t* packet, uint32_t size,
                       uint32_t prefix, Allocator& allocator) {
    uint32_t vendorLength = 0;
    uint32_t count = 0;
    uint64_t textBytes = 0;
    if (size < prefix || !measure(packet, size, prefix, vendorLength, count, textBytes)) {
        VDN_LOG_WARNING(kModule, "Failed to read stream's comments!");
        // Damage keeps the stream: it only loses its tags, and any earlier list stays in place.
        return true;
    }
    const uint64_t blockSize =
        sizeof(TagList) + static_cast<uint64_t>(count) * sizeof(Tag) + vendorLength + 1 + textBytes;
    auto* block = static_cast<uint8_t*>(allocator.allocate(blockSize, 16));
    if (block == nullptr) {
        VDN_LOG_FATAL(kModule, "Failed to allocate memory for the comments! Out of memory?");
        return false;
    }
    if (!fill(block, packet, size, prefix, vendorLength, count)) {
        allocator.deallocate(block);
        VDN_LOG_WARNING(kModule, "Failed to read stream's comments!");
        return true;
    }
    // The old list is released only once the new one is complete, so a failure above leaves it
    // untouched.
    allocator.deallocate(description.tags);
    description.tags = reinterpret_cast<TagList*>(block);
    return true;
}

} // namespace Veradin
