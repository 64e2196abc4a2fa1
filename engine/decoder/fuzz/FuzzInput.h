#pragma once

// Reading the decoder fuzz targets' input: length-prefixed chunks, each a
// 16-bit little-endian length and that many bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "demuxers/StreamDescription.h"

namespace Veradin {

// The next chunk, copied so that reads past it are caught.
inline bool nextChunk(const uint8_t*& data, size_t& size, std::vector<uint8_t>& chunk) {
    if (size < 2) {
        return false;
    }
    const size_t length = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    chunk.assign(data + 2, data + 2 + length);
    data += 2 + length;
    size -= 2 + length;
    return true;
}

// Up to three chunks become the description's header packets; `headers`
// keeps them alive.
inline void takeHeaders(const uint8_t*& data, size_t& size, StreamDescription& description,
                        std::vector<uint8_t> (&headers)[3]) {
    for (int i = 0; i < 3 && nextChunk(data, size, headers[i]); ++i) {
        description.headers[i] = headers[i].empty() ? nullptr : headers[i].data();
        description.headerSizes[i] = static_cast<uint32_t>(headers[i].size());
    }
}

} // namespace Veradin
