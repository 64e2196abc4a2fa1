#pragma once

#include <cstdint>

namespace Veradin {

// Xiph lacing of up to three codec header packets into one block, as
// Matroska's CodecPrivate holds Vorbis and Theora headers and as the Ogg
// demuxer hands a chained link's headers on: the packet count less one,
// each size but the last as a run of bytes that adds up (255 continues it),
// then the packets.
constexpr uint32_t kMaxLacedPackets = 3;

// The laced size of `count` packets of these sizes.
uint64_t xiphLacedSize(const uint32_t* sizes, uint32_t count);
// Writes the laced packets to `out`, which holds xiphLacedSize() bytes.
void xiphLace(const uint8_t* const* packets, const uint32_t* sizes, uint32_t count, uint8_t* out);
// Splits a laced block of `size` bytes into `count` packets (pointers into
// `data`), the last taking the rest; false when it is no lacing of 1 to
// kMaxLacedPackets packets.
bool xiphUnlace(const uint8_t* data, uint64_t size, const uint8_t** packets, uint64_t* sizes,
                uint32_t& count);

} // namespace Veradin
