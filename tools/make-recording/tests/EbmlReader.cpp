/*
 * Reads a whole file into memory and parses it into a tree of EBML elements for layout checks.
 * parse walks a byte range, decodes each element's ID and variable-length size, and recurses into
 * IDs listed as masters. Other payloads stay as offsets into the buffer, and the value accessors
 * decode them on demand. A master of unknown size runs until its parent's end, or until a
 * top-level ID appears below the segment's children, and its size is then set to the span of what
 * was parsed.
 */
#include "EbmlReader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Only IDs listed here get their payload parsed as children. Any other element is a leaf, so an
// unlisted master has its children left unparsed.
bool isMaster(uint32_t id) {
    switch (id) {
    case 0x1A45DFA3:
    case 0x18538067:
    case 0x114D9B74:
    case 0x4DBB:
    case 0x1549A966:
    case 0x1654AE6B:
    case 0xAE:
    case 0xE0:
    case 0xE1:
    case 0x1254C367:
    case 0x7373:
    case 0x63C0:
    case 0x67C8:
    case 0x1C53BB6B:
    case 0xBB:
    case 0xB7:
    case 0x1F43B675:
    case 0xA0:
        return true;
    default:
        return false;
    }
}

// Elements that end an unknown-size cluster.
bool isTopLevel(uint32_t id) {
    return id == 0x1F43B675 || id == 0x1C53BB6B || id == 0x1254C367 || id == 0x114D9B74 ||
           id == 0x1549A966 || id == 0x1654AE6B;
}

} // namespace

// Returns the first match or null. all returns every match in file order.
const EbmlElement* EbmlElement::child(uint32_t childId) const {
    for (const EbmlElement& c : children)
        if (c.id == childId)
            return &c;
    return nullptr;
}

std::vector<const EbmlElement*> EbmlElement::all(uint32_t childId) const {
    std::vector<const EbmlElement*> out;
    for (const EbmlElement& c : children)
        if (c.id == childId)
            out.push_back(&c);
    return out;
}

EbmlReader::EbmlReader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    top_ = parse(0, data_.size(), 0);
}

std::vector<EbmlElement> EbmlReader::parse(uint64_t pos, uint64_t end, int depth) {
    std::vector<EbmlElement> out;
    while (pos < end) {
        EbmlElement e;
        e.offset = pos;
        // at() throws std::out_of_range on truncated input instead of reading past the buffer.
        const uint8_t first = data_.at(pos);
        // Leading zero bits in the first byte set the ID length, up to four bytes. For example,
        // 0x1A gives 4. The ID keeps its marker bits.
        int idLength = first & 0x80   ? 1
                       : first & 0x40 ? 2
                       : first & 0x20 ? 3
                       : first & 0x10 ? 4
                                      : 0;
        if (!idLength)
            throw std::runtime_error("bad element id at " + std::to_string(pos));
        for (int i = 0; i < idLength; ++i)
            e.id = (e.id << 8) | data_.at(pos + i);
        // An unknown-size cluster ends where the next top-level element starts.
        if (depth > 1 && isTopLevel(e.id))
            break;
        pos += idLength;
        const uint8_t s = data_.at(pos);
        int sizeLength = 1;
        // The size length is one plus the leading zeros of its first byte, and the marker bit is
        // masked off. For example, 0x81 gives length 1 and size 1, and 0x40 0x02 gives length 2
        // and size 2.
        while (sizeLength <= 8 && !(s & (0x80 >> (sizeLength - 1))))
            ++sizeLength;
        if (sizeLength > 8)
            throw std::runtime_error("bad element size at " + std::to_string(pos));
        uint64_t size = s & (0xFF >> sizeLength);
        // All value bits set means unknown size. For example, a lone 0xFF has length 1 and value
        // 0x7F, which equals 0xFF >> 1.
        bool allOnes = size == (0xFFu >> sizeLength);
        for (int i = 1; i < sizeLength; ++i) {
            size = (size << 8) | data_.at(pos + i);
            allOnes = allOnes && data_.at(pos + i) == 0xFF;
        }
        pos += sizeLength;
        e.dataOffset = pos;
        e.unknownSize = allOnes;
        if (isMaster(e.id)) {
            // An unknown-size master reads up to its parent's end, and the recursion stops early
            // at a top-level ID. Its size is then the span up to its last child's end, or 0 with
            // no children.
            const uint64_t childEnd = e.unknownSize ? end : pos + size;
            e.children = parse(pos, childEnd, depth + 1);
            const uint64_t last =
                e.children.empty() ? pos : e.children.back().dataOffset + e.children.back().size;
            e.size = e.unknownSize ? last - pos : size;
        } else {
            if (e.unknownSize)
                throw std::runtime_error("unknown size on a non-master element");
            e.size = size;
        }
        // Going on from the computed end, not the parent's end, lets siblings follow an
        // unknown-size cluster.
        pos = e.dataOffset + e.size;
        out.push_back(std::move(e));
    }
    return out;
}

// Big-endian unsigned read of the whole payload. An empty payload gives 0.
uint64_t EbmlReader::uintValue(const EbmlElement& e) const {
    uint64_t v = 0;
    for (uint64_t i = 0; i < e.size; ++i)
        v = (v << 8) | data_.at(e.dataOffset + i);
    return v;
}

// A four-byte payload is read as a single-precision float. Any other size is read as an eight-byte
// double.
double EbmlReader::floatValue(const EbmlElement& e) const {
    const uint64_t bits = uintValue(e);
    if (e.size == 4) {
        float f;
        const uint32_t b32 = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b32, 4);
        return f;
    }
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Returns the raw payload bytes, including any zero padding.
std::string EbmlReader::stringValue(const EbmlElement& e) const {
    return std::string(data_.begin() + static_cast<long>(e.dataOffset),
                       data_.begin() + static_cast<long>(e.dataOffset + e.size));
}
