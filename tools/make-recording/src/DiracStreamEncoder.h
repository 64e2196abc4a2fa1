#pragma once

#include "StreamEncoder.h"

namespace MakeRecording {

// Dirac (the VC-2 intra-only profile) through libavcodec's VC-2 encoder. The encoder's output is
// split into data units: the Ogg stream starts with the sequence header alone, and each picture
// packet carries a repeated sequence header and the picture (the last one also the end of
// sequence), so that decoding can start at any packet.
//
// Ogg granule positions follow the Ogg Dirac mapping: decode time in bits 31 and up, the
// presentation delay in bits 9-21 and the distance to the last sync point split over bits 22-29
// and 0-7. The mapping counts times in fields (twice the frame number for progressive video);
// `frameGranules` writes frame numbers instead.
class DiracStreamEncoder : public StreamEncoder {
public:
    DiracStreamEncoder(uint32_t width, uint32_t height, uint32_t fpsNum, uint32_t fpsDen,
                       bool frameGranules);

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override { return "V_DIRAC"; }
    Bytes matroskaCodecPrivate() const override { return sequenceHeader_; }
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;
    bool flushEveryPacket() const override { return true; }

private:
    std::vector<Packet> encodeAll(int64_t startUnits, int64_t units);

    bool frameGranules_;
    Bytes sequenceHeader_;
};

} // namespace MakeRecording
