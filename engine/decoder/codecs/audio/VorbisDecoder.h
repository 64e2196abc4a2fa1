#pragma once

#include <cstdint>
#include <vorbis/codec.h>

#include "decoder/AudioDecoder.h"

namespace Veradin {

// Decodes Vorbis with libvorbis, which owns its memory. The samples of a
// packet come out during the calls for the following packet.
class VorbisDecoder final : public AudioDecoder {
public:
    // The library allocates for itself; the allocator is not kept.
    explicit VorbisDecoder(Allocator&) : AudioDecoder("vorbis") {}
    ~VorbisDecoder() override { clearLibraryState(); }

    bool open(const StreamDescription& description) override;
    void close() override;
    bool decode(Packet& packet, AudioBuffer& buffer, bool& full) override;
    bool setPosition(int64_t position) override;

private:
    bool readHeaders(const StreamDescription& description);
    void clearLibraryState();

    vorbis_info info_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    bool infoReady_ = false;
    bool dspReady_ = false;
    bool blockReady_ = false;
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    uint32_t writePosition_ = 0;
    int64_t position_ = 0;
    // The decoder was restarted and has not taken a block since.
    bool restarted_ = false;
};

} // namespace Veradin
