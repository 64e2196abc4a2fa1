#pragma once

#include <cstdint>

namespace Veradin {

// Rewrites the self-delimited Opus packet at the start of `data` (the framing
// of every stream but the last in a multistream packet: the standard framing
// plus one more frame length) in the standard framing that a single-stream
// decoder reads. Writes it to `out` (at most `capacity` bytes) and its length
// to `outSize`, and the bytes it took from `data` to `consumed`. False when
// the sizes do not add up within `size` bytes or the result does not fit;
// the frames themselves are checked by whoever decodes the result.
bool undelimitOpusPacket(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t capacity,
                         uint32_t& outSize, uint32_t& consumed);

} // namespace Veradin
