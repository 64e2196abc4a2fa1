#pragma once

#include <cstdint>
#include <vorbis/codec.h>

#include "decoder/AudioDecoder.h"
#include "decoder/codecs/audio/AudioBufferFill.h"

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
    bool drain(Packet& packet, AudioBuffer& buffer, bool& full) override;
    uint32_t finish(Packet& packet) override { return fill_.finish(packet); }
    bool setPosition(int64_t position) override;

private:
    bool readHeaders(const StreamDescription& description);
    void clearLibraryState();
    // Copies what the library holds into the buffer, as far as it has room;
    // true when it holds no more.
    bool copyOut(Packet& packet, AudioBuffer& buffer, bool& full);

    vorbis_info info_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    bool infoReady_ = false;
    bool dspReady_ = false;
    bool blockReady_ = false;
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    AudioBufferFill fill_;
    // Samples the library holds that are padding past the stream's end.
    uint32_t padding_ = 0;
    // The decoder was restarted and has not taken a block since.
    bool restarted_ = false;
};

} // namespace Veradin
