/*
 * Sets up a libopus multistream decoder from the OpusHead packet and decodes each packet into one
 * float buffer sized for the longest packet. It returns the samples per channel. The header gives
 * the channel count at byte 9 and the mapping family at 18. A non-zero family also gives the
 * stream count, the coupled count and the mapping table from byte 19 on.
 */
#include "BareOpusDecoder.h"

namespace VeradinBench {

namespace {
// 120 ms at 48 kHz: the longest packet.
constexpr int kMaxSamples = 5760;
} // namespace

BareOpusDecoder::~BareOpusDecoder() {
    if (decoder_ != nullptr) {
        opus_multistream_decoder_destroy(decoder_);
    }
}

bool BareOpusDecoder::open(const Veradin::StreamDescription& description) {
    const uint8_t* header = description.headers[0];
    // 19 bytes is the shortest OpusHead that reaches the mapping family byte.
    if (header == nullptr || description.headerSizes[0] < 19) {
        return false;
    }
    const int channels = header[9];
    unsigned char mapping[255] = {0, 1};
    int streams = 1;
    // Family 0 defaults. Stereo gives 1 stream, 1 coupled and mapping {0, 1}; mono gives 1 stream
    // and 0 coupled.
    int coupled = channels - 1;
    if (header[18] != 0) {
        // A non-zero family needs 21 bytes plus one mapping byte per channel.
        if (description.headerSizes[0] < 21u + static_cast<uint32_t>(channels)) {
            return false;
        }
        streams = header[19];
        coupled = header[20];
        for (int k = 0; k < channels; ++k) {
            mapping[k] = header[21 + k];
        }
    }
    int error = 0;
    decoder_ = opus_multistream_decoder_create(48000, channels, streams, coupled, mapping, &error);
    pcm_.resize(static_cast<size_t>(kMaxSamples) * static_cast<size_t>(channels));
    return decoder_ != nullptr && error == OPUS_OK;
}

uint64_t BareOpusDecoder::decode(const uint8_t* data, uint32_t size) {
    const int samples = opus_multistream_decode_float(decoder_, data, static_cast<opus_int32>(size),
                                                      pcm_.data(), kMaxSamples, 0);
    // Negative results are libopus errors and count as no samples.
    return samples > 0 ? static_cast<uint64_t>(samples) : 0;
}

} // namespace VeradinBench
