#pragma once

#include "StreamEncoder.h"

namespace MakeRecording {

// Uncompressed audio: OggPCM (32-bit float little-endian, format code 0x20) or Matroska
// A_PCM/FLOAT/IEEE. A bit depth of 16 writes 16-bit integer samples and declares them as such
// (OggPCM format code 0x02, Matroska BitDepth 16), which a float-only reader must refuse.
class PcmStreamEncoder : public StreamEncoder {
public:
    static constexpr uint32_t kFramesPerPacket = 1024;

    PcmStreamEncoder(uint32_t rate, uint32_t channels, uint32_t bitDepth);

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override { return "A_PCM/FLOAT/IEEE"; }
    Bytes matroskaCodecPrivate() const override { return {}; }
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;
    uint32_t bitDepth() const { return bitDepth_; }

private:
    uint32_t bitDepth_;
};

} // namespace MakeRecording
