#pragma once

#include <cstdint>

namespace Veradin {

// The unsigned 32-bit little-endian value at `bytes`, of any alignment, as
// codec headers and packet framing store their fields.
inline uint32_t readLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace Veradin
