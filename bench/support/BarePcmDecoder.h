#pragma once

#include <vector>

#include "BareDecoder.h"

namespace VeradinBench {

// PCM has no library: the floor is one copy of the 32-bit float payload.
class BarePcmDecoder : public BareDecoder {
public:
    bool open(const Veradin::StreamDescription& description) override;
    uint64_t decode(const uint8_t* data, uint32_t size) override;

private:
    std::vector<uint8_t> out_;
    uint32_t frameBytes_ = 0;
};

} // namespace VeradinBench
