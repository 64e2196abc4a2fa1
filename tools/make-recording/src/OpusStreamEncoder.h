#pragma once

#include "StreamEncoder.h"

namespace MakeRecording {

// Opus through libopus's multistream encoder at 48 kHz in 20 ms frames. Mapping family 0 (one
// stream, one or two channels), 1 (Vorbis channel order, up to eight channels, coupled pairs)
// or 255 (one uncoupled stream per channel).
class OpusStreamEncoder : public StreamEncoder {
public:
    static constexpr uint32_t kFrameSize = 960;

    OpusStreamEncoder(uint32_t channels, int mappingFamily);

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override { return "A_OPUS"; }
    Bytes matroskaCodecPrivate() const override { return head_; }
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;
    uint32_t delay() const override { return preSkip_; }

private:
    int family_;
    int streams_ = 0;
    int coupled_ = 0;
    std::vector<unsigned char> mapping_;
    uint32_t preSkip_ = 0;
    Bytes head_;
};

} // namespace MakeRecording
