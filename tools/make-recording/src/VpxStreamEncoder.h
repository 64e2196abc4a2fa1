#pragma once

#include "StreamEncoder.h"

namespace MakeRecording {

// VP8 or VP9 through libvpx in real-time mode without look-ahead, so every packet is one visible
// frame. In Ogg the VP8 mapping is used for both ("OVP80" and, laid out alike, "OVP90").
class VpxStreamEncoder : public StreamEncoder {
public:
    VpxStreamEncoder(Codec codec, uint32_t width, uint32_t height, uint32_t fpsNum, uint32_t fpsDen,
                     uint32_t keyframeInterval);

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override;
    Bytes matroskaCodecPrivate() const override { return {}; }
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;

private:
    uint32_t keyframeInterval_;
};

} // namespace MakeRecording
