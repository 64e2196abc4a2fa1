#pragma once

#include "StreamEncoder.h"

namespace MakeRecording {

// Speex through libspeex: narrowband, wideband or ultra-wideband by rate (8, 16, 32 kHz).
// With more than one channel it writes the courtroom recorder's framing: the header claims one
// channel and one extra header, and every packet holds one independently coded frame per channel,
// each preceded by its byte count (32-bit little-endian). The extra header is one such packet of
// silence, so that a reader that hands it to the decoder as data decodes it cleanly.
class SpeexStreamEncoder : public StreamEncoder {
public:
    SpeexStreamEncoder(uint32_t rate, uint32_t channels);

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override { return "A_SPEEX"; }
    Bytes matroskaCodecPrivate() const override { return header_; }
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;
    uint32_t delay() const override { return lookahead_; }

private:
    Bytes encodeFrames(std::vector<void*>& states, const std::vector<float>& planar);

    int modeId_;
    uint32_t frameSize_ = 0;
    uint32_t lookahead_ = 0;
    Bytes header_;
    Bytes extraHeader_;
};

} // namespace MakeRecording
