#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ogg/ogg.h>
#include <vector>

namespace OggFuzz {

// Demuxer input: one flag byte, then the file. With bit 0 of the flag set
// the driver makes every page's checksum right, so that mutations reach
// the header parsers instead of being thrown away as damaged pages.
constexpr uint8_t kFixChecksums = 1;

inline void fixChecksums(std::vector<uint8_t>& b) {
    size_t at = 0;
    while (at + 27 <= b.size()) {
        if (std::memcmp(&b[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t header = 27 + b[at + 26];
        if (at + header > b.size()) {
            return;
        }
        size_t body = 0;
        for (size_t i = 27; i < header; ++i) {
            body += b[at + i];
        }
        if (at + header + body > b.size()) {
            return;
        }
        ogg_page page;
        page.header = &b[at];
        page.header_len = static_cast<long>(header);
        page.body = &b[at + header];
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += header + body;
    }
}

} // namespace OggFuzz
