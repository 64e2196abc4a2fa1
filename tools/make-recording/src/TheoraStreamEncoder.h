#pragma once

#include "StreamEncoder.h"

namespace MakeRecording {

// Theora through libtheoraenc (bitstream 3.2.1). The coded frame is the picture rounded up to
// whole 16-pixel macroblocks; the header's picture region keeps the requested size.
class TheoraStreamEncoder : public StreamEncoder {
public:
    static constexpr int kGranuleShift = 6;

    TheoraStreamEncoder(uint32_t width, uint32_t height, uint32_t fpsNum, uint32_t fpsDen,
                        uint32_t keyframeInterval);

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override { return "V_THEORA"; }
    Bytes matroskaCodecPrivate() const override;
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;

private:
    uint32_t keyframeInterval_;
};

} // namespace MakeRecording
