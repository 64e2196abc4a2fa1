/*
 * Declares the libvorbis-backed encoder, which owns one vorbis_info for its whole life.
 */
#pragma once

#include "StreamEncoder.h"

#include <vorbis/codec.h>

namespace MakeRecording {

// Vorbis through libvorbisenc, any number of channels (uncoupled above two).
class VorbisStreamEncoder : public StreamEncoder {
public:
    VorbisStreamEncoder(uint32_t rate, uint32_t channels);
    ~VorbisStreamEncoder() override;
    // Copies are deleted because the destructor clears the library state in info_, and two copies
    // would clear it twice.
    VorbisStreamEncoder(const VorbisStreamEncoder&) = delete;
    VorbisStreamEncoder& operator=(const VorbisStreamEncoder&) = delete;

    std::vector<Bytes> oggHeaders(const TagList& tags) const override;
    std::string matroskaCodecId() const override { return "A_VORBIS"; }
    Bytes matroskaCodecPrivate() const override;
    std::vector<Packet> encode(int64_t startUnits, int64_t units) override;
    int64_t oggGranule(const Packet& packet, int64_t lastKeyframe, int64_t end) const override;

private:
    // Configured once in the constructor and read by every header and encode call.
    vorbis_info info_;
};

} // namespace MakeRecording
