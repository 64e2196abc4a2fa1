/*
 * Packs and splits Xiph-laced header blocks; xiphLacedSize gives the buffer size that xiphLace
 * then fills.
 */
#include "demuxers/XiphLacing.h"

#include <cstring>

namespace Veradin {

uint64_t xiphLacedSize(const uint32_t* sizes, uint32_t count) {
    uint64_t total = 1;
    for (uint32_t i = 0; i < count; ++i) {
        total += sizes[i];
        if (i + 1 < count) {
            // Each size but the last takes size / 255 + 1 bytes: sizes 30, 300 and 4000 lace to 1
            // + 31 + 302 + 4000 = 4334 bytes.
            total += sizes[i] / 255 + 1;
        }
    }
    return total;
}

void xiphLace(const uint8_t* const* packets, const uint32_t* sizes, uint32_t count, uint8_t* out) {
    *out++ = static_cast<uint8_t>(count - 1);
    for (uint32_t i = 0; i + 1 < count; ++i) {
        uint32_t rest = sizes[i];
        // 300 is written as 255, 45; exactly 255 as 255, 0, so a run always ends on a byte below
        // 255.
        for (; rest >= 255; rest -= 255) {
            *out++ = 255;
        }
        *out++ = static_cast<uint8_t>(rest);
    }
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(out, packets[i], sizes[i]);
        out += sizes[i];
    }
}

bool xiphUnlace(const uint8_t* data, uint64_t size, const uint8_t** packets, uint64_t* sizes,
                uint32_t& count) {
    if (size == 0 || data[0] >= kMaxLacedPackets) {
        return false;
    }
    count = data[0] + 1u;
    uint64_t at = 1;
    uint64_t laced = 0;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        sizes[i] = 0;
        uint8_t byte;
        do {
            if (at >= size) {
                return false;
            }
            byte = data[at++];
            sizes[i] += byte;
        } while (byte == 255);
        laced += sizes[i];
    }
    // Checked before subtracting so the last size cannot wrap; with one packet no size is read and
    // it takes everything after the count byte.
    if (laced > size - at) {
        return false;
    }
    sizes[count - 1] = size - at - laced;
    for (uint32_t i = 0; i < count; ++i) {
        packets[i] = data + at;
        at += sizes[i];
    }
    return true;
}

} // namespace Veradin
