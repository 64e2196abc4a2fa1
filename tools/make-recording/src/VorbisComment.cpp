/*
 * Serializes a tag list into a Vorbis-comment payload after a caller's prefix, using little-endian
 * 32-bit byte lengths and an optional trailing framing byte.
 */
#include "VorbisComment.h"

namespace MakeRecording {

Bytes VorbisComment::build(const Bytes& prefix, const TagList& tags, bool framingBit) {
    Bytes out = prefix;
    ByteAppender a(out);
    const std::string vendor = kVendor;
    a.le32(static_cast<uint32_t>(vendor.size()));
    a.text(vendor);
    a.le32(static_cast<uint32_t>(tags.size()));
    for (const auto& [name, value] : tags) {
        // Lengths count bytes, so a multi-byte UTF-8 value counts in full.
        const std::string entry = name + "=" + value;
        a.le32(static_cast<uint32_t>(entry.size()));
        a.text(entry);
    }
    if (framingBit)
        a.u8(1);
    return out;
}

} // namespace MakeRecording
