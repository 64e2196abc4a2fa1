/*
 * Feeds the three Theora header packets to libtheora to build info, comment and setup, then
 * allocates a decoding context from them. Each data packet is decoded and its picture fetched. One
 * is counted when a picture comes out.
 */
#include "BareTheoraDecoder.h"

#include "OggPackets.h"

namespace VeradinBench {

BareTheoraDecoder::~BareTheoraDecoder() {
    if (context_ != nullptr) {
        th_decode_free(context_);
    }
    th_setup_free(setup_);
    // open() sets infoReady_ as soon as it initialises info and comment. They are therefore
    // cleared even when a header packet is refused.
    if (infoReady_) {
        th_comment_clear(&comment_);
        th_info_clear(&info_);
    }
}

bool BareTheoraDecoder::open(const Veradin::StreamDescription& description) {
    th_info_init(&info_);
    th_comment_init(&comment_);
    infoReady_ = true;
    for (int i = 0; i < 3; ++i) {
        ogg_packet header = headerPacket(description, i);
        if (header.packet == nullptr ||
            th_decode_headerin(&info_, &comment_, &setup_, &header) < 0) {
            return false;
        }
    }
    context_ = th_decode_alloc(&info_, setup_);
    return context_ != nullptr;
}

uint64_t BareTheoraDecoder::decode(const uint8_t* data, uint32_t size) {
    ogg_packet packet = dataPacket(data, size);
    if (th_decode_packetin(context_, &packet, nullptr) < 0) {
        return 0;
    }
    th_ycbcr_buffer picture;
    // Fetching the picture is part of what is timed. The buffer is only filled with pointers into
    // the decoder's memory.
    return th_decode_ycbcr_out(context_, picture) == 0 ? 1 : 0;
}

} // namespace VeradinBench
