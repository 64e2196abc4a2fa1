// Decodes arbitrary packets with a correctly opened Speex adapter, so that
// the recorder's multichannel framing and the standard (intensity stereo)
// fallback meet hostile counts and frames.
//
// Input: byte 0 picks the mode (mod 3), byte 1 the channel count (1 to 16),
// byte 2 the frames per packet; then packets, each a 16-bit little-endian
// length and that many bytes.
#include <cstdint>
#include <speex/speex.h>
#include <speex/speex_header.h>
#include <vector>

#include "decoder/codecs/audio/SpeexDecoder.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    static const int rates[] = {8000, 16000, 32000};
    const int mode = data[0] % 3;
    SpeexHeader header;
    speex_init_header(&header, rates[mode], 1, speex_lib_get_mode(mode));
    header.frames_per_packet = data[2];
    int headerSize = 0;
    char* headerBytes = speex_header_to_packet(&header, &headerSize);
    std::vector<uint8_t> headerCopy(headerBytes, headerBytes + headerSize);
    speex_header_free(headerBytes);

    StreamDescription description{};
    description.codec = CODEC_SPEEX;
    description.mediaType = MEDIA_AUDIO;
    description.headers[0] = headerCopy.data();
    description.headerSizes[0] = static_cast<uint32_t>(headerCopy.size());
    description.rate = static_cast<uint32_t>(rates[mode]);
    description.channels = 1 + data[1] % 16;
    data += 3;
    size -= 3;

    MallocAllocator heap;
    SpeexDecoder decoder(heap);
    AudioBuffer buffer(&heap);
    if (decoder.open(description) && buffer.allocate(description.channels, 4096)) {
        while (size >= 2) {
            const size_t length = std::min<size_t>(data[0] | data[1] << 8, size - 2);
            std::vector<uint8_t> packetBytes(data + 2, data + 2 + length);
            data += 2 + length;
            size -= 2 + length;
            Packet packet{};
            packet.data = packetBytes.data();
            packet.size = static_cast<uint32_t>(packetBytes.size());
            bool consumed = false;
            for (int calls = 0; calls < 64 && !consumed; ++calls) {
                bool full = false;
                consumed = decoder.decode(packet, buffer, full);
                // A finished buffer holds only values scaled into -1..1.
                for (uint32_t k = 0; full && k < description.channels; ++k) {
                    for (uint32_t i = 0; i < buffer.samples(); ++i) {
                        const float v = buffer.channel(k)[i];
                        if (!(v >= -1.0f && v <= 1.0f)) {
                            __builtin_trap();
                        }
                    }
                }
            }
        }
    }
    decoder.close();
    return 0;
}
