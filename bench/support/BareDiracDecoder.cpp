/*
 * Drives libavcodec's Dirac decoder through its send and receive calls. open() allocates a
 * context, a reusable packet and a frame, then opens the codec on one thread. decode() points the
 * packet at the caller's bytes and counts the frames returned. The destructor frees all three.
 */
#include "BareDiracDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace VeradinBench {

BareDiracDecoder::~BareDiracDecoder() {
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

bool BareDiracDecoder::open(const Veradin::StreamDescription&) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DIRAC);
    context_ = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (context_ == nullptr || packet_ == nullptr || frame_ == nullptr) {
        return false;
    }
    context_->thread_count = 1;
    return avcodec_open2(context_, codec, nullptr) == 0;
}

uint64_t BareDiracDecoder::decode(const uint8_t* data, uint32_t size) {
    // The packet only borrows the caller's buffer. The cast is needed because AVPacket's data
    // field is not const.
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = static_cast<int>(size);
    avcodec_send_packet(context_, packet_);
    uint64_t pictures = 0;
    // Drains every picture that is ready after this packet. A decoder that holds pictures back
    // returns zero now and hands them out with later packets.
    while (avcodec_receive_frame(context_, frame_) == 0) {
        ++pictures;
        // Unreferencing lets the same frame take the next picture.
        av_frame_unref(frame_);
    }
    return pictures;
}

} // namespace VeradinBench
