/*
 * Initialises libvpx for the interface given at construction, with the stream's picture size and
 * one thread fewer than the processors. decode() counts the pictures each packet yields.
 */
#include "BareVpxDecoder.h"

#include <thread>

namespace VeradinBench {

BareVpxDecoder::~BareVpxDecoder() {
    if (ready_) {
        vpx_codec_destroy(&context_);
    }
}

bool BareVpxDecoder::open(const Veradin::StreamDescription& description) {
    const unsigned processors = std::thread::hardware_concurrency();
    // 8 processors give 7 threads. 1 processor, or an unknown count reported as 0, gives 1.
    vpx_codec_dec_cfg_t config{processors < 2 ? 1 : processors - 1, description.width,
                               description.height};
    ready_ = vpx_codec_dec_init(&context_, codec_, &config, 0) == VPX_CODEC_OK;
    return ready_;
}

uint64_t BareVpxDecoder::decode(const uint8_t* data, uint32_t size) {
    vpx_codec_decode(&context_, data, size, nullptr, 0);
    uint64_t pictures = 0;
    vpx_codec_iter_t iterator = nullptr;
    while (vpx_codec_get_frame(&context_, &iterator) != nullptr) {
        ++pictures;
    }
    return pictures;
}

} // namespace VeradinBench
