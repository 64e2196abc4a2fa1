/*
 * Pulls the engine's fields out of a Speex identification header at fixed byte offsets.
 */
#include "demuxers/SpeexHeader.h"
#include "memory/LittleEndian.h"

namespace Veradin {

namespace {

// Byte offsets from the header's start, each of a little-endian 32-bit field.
constexpr uint32_t kRateOffset = 36;
constexpr uint32_t kModeOffset = 40;
constexpr uint32_t kModeVersionOffset = 44;
constexpr uint32_t kChannelsOffset = 48;
constexpr uint32_t kFrameSizeOffset = 56;
constexpr uint32_t kFramesPerPacketOffset = 64;
constexpr uint32_t kExtraHeadersOffset = 68;

} // namespace

bool SpeexHeader::read(const uint8_t* data, uint32_t size) {
    // One size check covers every read: the last field ends at byte 72, within the 80 of kSize.
    if (size < kSize) {
        return false;
    }
    rate = readLe32(data + kRateOffset);
    mode = readLe32(data + kModeOffset);
    modeBitstreamVersion = readLe32(data + kModeVersionOffset);
    channels = readLe32(data + kChannelsOffset);
    frameSize = readLe32(data + kFrameSizeOffset);
    framesPerPacket = readLe32(data + kFramesPerPacketOffset);
    extraHeaders = readLe32(data + kExtraHeadersOffset);
    return true;
}

} // namespace Veradin
