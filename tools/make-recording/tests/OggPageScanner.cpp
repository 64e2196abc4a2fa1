/*
 * Splits an Ogg file, read whole into memory, into consecutive pages by walking their fixed
 * 27-byte headers. Type, granule, serial and sequence are decoded little-endian from fixed
 * offsets, the lacing table is kept, and the body length is the sum of the lacing values. A page
 * position without the capture pattern, or a body past the end, throws.
 */
#include "OggPageScanner.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::vector<OggPageInfo> OggPageScanner::scan(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    // Reads n bytes at `at` as little-endian, starting from the last byte: bytes 01 02 give
    // 0x0201.
    auto le = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | d[at + i];
        return v;
    };
    std::vector<OggPageInfo> pages;
    size_t pos = 0;
    while (pos < d.size()) {
        if (pos + 27 > d.size() || d[pos] != 'O' || d[pos + 1] != 'g' || d[pos + 2] != 'g' ||
            d[pos + 3] != 'S')
            throw std::runtime_error("no page at offset " + std::to_string(pos));
        OggPageInfo p;
        p.headerType = d[pos + 5];
        p.granule = static_cast<int64_t>(le(pos + 6, 8));
        p.serial = static_cast<uint32_t>(le(pos + 14, 4));
        p.sequence = static_cast<uint32_t>(le(pos + 18, 4));
        const size_t segments = d[pos + 26];
        p.lacing.assign(d.begin() + pos + 27, d.begin() + pos + 27 + segments);
        size_t body = 0;
        for (uint8_t l : p.lacing)
            body += l;
        const size_t start = pos + 27 + segments;
        if (start + body > d.size())
            throw std::runtime_error("truncated page at offset " + std::to_string(pos));
        p.body.assign(d.begin() + start, d.begin() + start + body);
        pages.push_back(std::move(p));
        // The next page must start right after this body; any byte in between makes the capture
        // check fail.
        pos = start + body;
    }
    return pages;
}
