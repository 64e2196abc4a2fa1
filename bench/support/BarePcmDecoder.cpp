/*
 * Treats PCM as 32-bit floats. decode() copies at most 1 MiB of payload and reports whole frames:
 * 8192 bytes of stereo give 8192 / 8 = 1024 samples per channel.
 */
#include "BarePcmDecoder.h"

#include <algorithm>
#include <cstring>

namespace VeradinBench {

bool BarePcmDecoder::open(const Veradin::StreamDescription& description) {
    frameBytes_ = description.channels * 4;
    out_.resize(1 << 20);
    return frameBytes_ != 0;
}

uint64_t BarePcmDecoder::decode(const uint8_t* data, uint32_t size) {
    const size_t n = std::min<size_t>(size, out_.size());
    std::memcpy(out_.data(), data, n);
    return n / frameBytes_;
}

} // namespace VeradinBench
