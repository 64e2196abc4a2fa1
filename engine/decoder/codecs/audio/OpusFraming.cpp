#include "decoder/codecs/audio/OpusFraming.h"

#include <cstring>

namespace Veradin {

namespace {

// A frame length of one or two bytes at data[at]; false past the end.
bool readLength(const uint8_t* data, uint32_t size, uint32_t& at, uint32_t& length) {
    if (at >= size) {
        return false;
    }
    if (data[at] < 252) {
        length = data[at];
        at += 1;
        return true;
    }
    if (at + 1 >= size) {
        return false;
    }
    length = 4u * data[at + 1] + data[at];
    at += 2;
    return true;
}

} // namespace

bool undelimitOpusPacket(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity,
                         uint32_t& outSize, uint32_t& consumed) {
    if (size < 1) {
        return false;
    }
    // The standard header ends where the added length stands; the payload
    // is the frames and the padding.
    const uint32_t code = data[0] & 3u;
    uint32_t at = 1;
    uint64_t payload = 0;
    uint32_t frames = 1;
    bool variable = false;
    if (code == 2) {
        uint32_t first = 0;
        if (!readLength(data, size, at, first)) {
            return false;
        }
        payload = first;
    } else if (code == 3) {
        if (size < 2) {
            return false;
        }
        frames = data[1] & 0x3Fu;
        variable = (data[1] & 0x80) != 0;
        at = 2;
        if ((data[1] & 0x40) != 0) {
            uint8_t chunk = 255;
            while (chunk == 255) {
                if (at >= size) {
                    return false;
                }
                chunk = data[at++];
                payload += chunk == 255 ? 254 : chunk;
            }
        }
        if (frames == 0) {
            return false;
        }
        for (uint32_t i = 0; variable && i + 1 < frames; ++i) {
            uint32_t length = 0;
            if (!readLength(data, size, at, length)) {
                return false;
            }
            payload += length;
        }
    }
    const uint32_t headerEnd = at;
    // The added length: the frame (code 0), each of the two (code 1), the
    // second (code 2), the last (code 3, variable) or each (code 3, constant).
    uint32_t added = 0;
    if (!readLength(data, size, at, added)) {
        return false;
    }
    if (code == 1) {
        payload += 2ull * added;
    } else if (code == 3 && !variable) {
        payload += static_cast<uint64_t>(frames) * added;
    } else {
        payload += added;
    }
    if (payload > size - at || headerEnd + payload > capacity) {
        return false;
    }
    std::memcpy(out, data, headerEnd);
    std::memcpy(out + headerEnd, data + at, static_cast<size_t>(payload));
    outSize = headerEnd + static_cast<uint32_t>(payload);
    consumed = at + static_cast<uint32_t>(payload);
    return true;
}

} // namespace Veradin
