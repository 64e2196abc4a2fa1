#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The raw pages of an Ogg file, header fields decoded, for checks of the page layout itself.
struct OggPageInfo {
    uint8_t headerType; // 1 continued, 2 first, 4 last
    int64_t granule;
    uint32_t serial;
    uint32_t sequence;
    std::vector<uint8_t> lacing;
    std::vector<uint8_t> body;
    bool bos() const { return headerType & 2; }
    bool eos() const { return headerType & 4; }
    bool continued() const { return headerType & 1; }
};

class OggPageScanner {
public:
    // Throws std::runtime_error on a file that is not a sequence of pages.
    static std::vector<OggPageInfo> scan(const std::string& path);
};
