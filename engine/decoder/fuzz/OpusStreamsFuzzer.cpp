// The Opus adapter against libopus's own multistream decoder: whatever the
// packets, the adapter, which splits each multistream packet into its
// streams itself, gives out exactly the samples that
// opus_multistream_decode_float gives, packet after packet.
//
// Input as for the audio-headers target (byte 1 the channel count, then the
// OpusHead and the packets as 16-bit little-endian lengths and bytes); byte
// 0 and the rate are not read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <opus/opus_multistream.h>
#include <vector>

#include "FuzzInput.h"
#include "decoder/DecoderRegistry.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

constexpr int kMaxSamples = 5760;
constexpr uint32_t kBufferSamples = 1024;

// The reference decoder for the header the adapter accepted.
OpusMSDecoder* referenceFor(const std::vector<uint8_t>& head) {
    const int channels = head[9];
    int streams = 1;
    int coupled = channels - 1;
    unsigned char mapping[255] = {0, 1};
    if (head[18] != 0) {
        streams = head[19];
        coupled = head[20];
        std::memcpy(mapping, head.data() + 21, static_cast<size_t>(channels));
    }
    int error = 0;
    OpusMSDecoder* decoder =
        opus_multistream_decoder_create(48000, channels, streams, coupled, mapping, &error);
    return error == OPUS_OK ? decoder : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    StreamDescription description{};
    description.codec = CODEC_OPUS;
    description.mediaType = MEDIA_AUDIO;
    description.channels = data[1];
    description.rate = 48000;
    data += 6;
    size -= 6;
    std::vector<uint8_t> headers[3];
    takeHeaders(data, size, description, headers);
    MallocAllocator heap;
    AudioDecoder* adapter = createDecoder<AudioDecoder>(CODEC_OPUS, heap);
    OpusMSDecoder* reference = nullptr;
    if (adapter->open(description) && description.channels > 1 &&
        (reference = referenceFor(headers[0])) != nullptr) {
        const uint32_t channels = description.channels;
        // The header's output gain (Q7.8 dB) is the adapter's to apply;
        // libopus gives the samples without it.
        const auto gainQ8 = static_cast<int16_t>(headers[0][16] | headers[0][17] << 8);
        const auto gain = static_cast<float>(std::pow(10.0, gainQ8 / (20.0 * 256.0)));
        AudioBuffer buffer(&heap);
        if (buffer.allocate(channels, kBufferSamples)) {
            std::vector<std::vector<float>> expected(channels);
            std::vector<std::vector<float>> decoded(channels);
            std::vector<float> interleaved(static_cast<size_t>(kMaxSamples) * channels);
            std::vector<uint8_t> chunk;
            while (nextChunk(data, size, chunk)) {
                // An empty packet is a loss to libopus and nothing to the
                // adapter.
                if (chunk.empty()) {
                    continue;
                }
                const int n = opus_multistream_decode_float(reference, chunk.data(),
                                                            static_cast<opus_int32>(chunk.size()),
                                                            interleaved.data(), kMaxSamples, 0);
                for (int i = 0; i < n; ++i) {
                    for (uint32_t k = 0; k < channels; ++k) {
                        const float sample = interleaved[static_cast<size_t>(i) * channels + k];
                        expected[k].push_back(gain != 1.0f ? sample * gain : sample);
                    }
                }
                Packet packet{};
                packet.data = chunk.data();
                packet.size = static_cast<uint32_t>(chunk.size());
                bool consumed = false;
                for (int calls = 0; calls < 64 && !consumed; ++calls) {
                    bool full = false;
                    consumed = adapter->decode(packet, buffer, full);
                    for (uint32_t k = 0; full && k < channels; ++k) {
                        decoded[k].insert(decoded[k].end(), buffer.channel(k),
                                          buffer.channel(k) + kBufferSamples);
                    }
                }
            }
            // The adapter drops the encoder's look-ahead (the header's
            // pre-skip) at the start of the stream; libopus gives it out.
            const size_t preSkip = static_cast<size_t>(headers[0][10] | headers[0][11] << 8);
            for (uint32_t k = 0; k < channels; ++k) {
                const size_t skip = std::min(preSkip, expected[k].size());
                if (decoded[k].size() > expected[k].size() - skip ||
                    (!decoded[k].empty() &&
                     std::memcmp(decoded[k].data(), expected[k].data() + skip,
                                 decoded[k].size() * sizeof(float)) != 0)) {
                    __builtin_trap();
                }
            }
        }
    }
    if (reference != nullptr) {
        opus_multistream_decoder_destroy(reference);
    }
    adapter->close();
    destroyDecoder(adapter, heap);
    return 0;
}
