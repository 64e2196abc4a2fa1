/*
 * Decodes Speex with one libspeex state per channel, all sharing one bit buffer and one scratch
 * output. open() reads the mode number at byte 40 of the 80-byte header and, for mono, the frames
 * per packet at byte 64. decode() takes that many frames from a mono packet. From a multichannel
 * packet it takes one length-prefixed frame per channel. It returns samples per channel.
 */
#include "BareSpeexDecoder.h"

#include <algorithm>
#include <speex/speex.h>

namespace VeradinBench {

namespace {

// Little-endian 32-bit read, used for the header fields and for the per-channel byte counts.
uint32_t readLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

BareSpeexDecoder::BareSpeexDecoder() {
    speex_bits_init(&bits_);
}

BareSpeexDecoder::~BareSpeexDecoder() {
    for (void* state : states_) {
        speex_decoder_destroy(state);
    }
    speex_bits_destroy(&bits_);
}

bool BareSpeexDecoder::open(const Veradin::StreamDescription& description) {
    const uint8_t* header = description.headers[0];
    if (header == nullptr || description.headerSizes[0] != 80 || description.channels == 0) {
        return false;
    }
    const SpeexMode* mode = speex_lib_get_mode(static_cast<int>(readLe32(header + 40)));
    if (mode == nullptr) {
        return false;
    }
    for (uint32_t k = 0; k < description.channels; ++k) {
        states_.push_back(speex_decoder_init(mode));
    }
    int frameSize = 0;
    speex_decoder_ctl(states_[0], SPEEX_GET_FRAME_SIZE, &frameSize);
    frameSize_ = static_cast<uint32_t>(frameSize);
    if (description.channels == 1) {
        // The clamp means a header value of 0 still decodes one frame per packet, and any larger
        // value is capped at 64.
        framesPerPacket_ = std::clamp<uint32_t>(readLe32(header + 64), 1, 64);
    }
    pcm_.resize(frameSize_);
    return frameSize_ != 0;
}

uint64_t BareSpeexDecoder::decode(const uint8_t* data, uint32_t size) {
    if (states_.size() == 1) {
        speex_bits_read_from(&bits_, reinterpret_cast<const char*>(data), static_cast<int>(size));
        uint32_t frames = 0;
        // Stops early when speex_decode finds no further frame in the bits. With a frame size of
        // 160 and 2 frames decoded, the result is 320.
        while (frames < framesPerPacket_ && speex_decode(states_[0], &bits_, pcm_.data()) == 0) {
            ++frames;
        }
        return static_cast<uint64_t>(frames) * frameSize_;
    }
    uint32_t at = 0;
    for (void* state : states_) {
        // Each advance of at is checked against size first, so at never exceeds size and size - at
        // cannot wrap.
        if (size - at < 4) {
            return 0;
        }
        const uint32_t n = readLe32(data + at);
        at += 4;
        if (n > size - at) {
            return 0;
        }
        speex_bits_read_from(&bits_, reinterpret_cast<const char*>(data + at), static_cast<int>(n));
        at += n;
        speex_decode(state, &bits_, pcm_.data());
    }
    // Each channel yields one frame, so the frame size is the count per channel.
    return frameSize_;
}

} // namespace VeradinBench
