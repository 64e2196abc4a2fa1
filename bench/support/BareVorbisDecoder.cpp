/*
 * Builds libvorbis info and comment from the three header packets, then a synthesis state and a
 * block. Each data packet is synthesised into the block and handed to the state. The samples then
 * ready are read out and marked consumed. Two flags record how far open() got.
 */
#include "BareVorbisDecoder.h"

#include "OggPackets.h"

namespace VeradinBench {

BareVorbisDecoder::~BareVorbisDecoder() {
    if (dspReady_) {
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
    }
    if (infoReady_) {
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
}

bool BareVorbisDecoder::open(const Veradin::StreamDescription& description) {
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
    infoReady_ = true;
    for (int i = 0; i < 3; ++i) {
        ogg_packet header = headerPacket(description, i);
        if (header.packet == nullptr ||
            vorbis_synthesis_headerin(&info_, &comment_, &header) != 0) {
            return false;
        }
    }
    if (vorbis_synthesis_init(&dsp_, &info_) != 0) {
        return false;
    }
    vorbis_block_init(&dsp_, &block_);
    dspReady_ = true;
    return true;
}

uint64_t BareVorbisDecoder::decode(const uint8_t* data, uint32_t size) {
    ogg_packet packet = dataPacket(data, size);
    // A packet that fails synthesis adds nothing, but samples still pending from earlier packets
    // are read out.
    if (vorbis_synthesis(&block_, &packet) == 0) {
        vorbis_synthesis_blockin(&dsp_, &block_);
    }
    float** pcm = nullptr;
    const int samples = vorbis_synthesis_pcmout(&dsp_, &pcm);
    if (samples > 0) {
        // Marking the samples read empties the state. Without this, pcmout would report the same
        // samples again.
        vorbis_synthesis_read(&dsp_, samples);
        return static_cast<uint64_t>(samples);
    }
    return 0;
}

} // namespace VeradinBench
