// Opens the Opus, Speex and Vorbis adapters on arbitrary header packets and
// description fields, then decodes the rest of the input as packets.
//
// Input: byte 0 picks the codec (mod 3), byte 1 the channel count, bytes
// 2-5 the rate (little-endian), then up to three headers and any number of
// packets, each a 16-bit little-endian length and that many bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "decoder/DecoderRegistry.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) {
        return 0;
    }
    static const CodecId codecs[] = {CODEC_OPUS, CODEC_SPEEX, CODEC_VORBIS};
    StreamDescription description{};
    description.codec = codecs[data[0] % 3];
    description.mediaType = MEDIA_AUDIO;
    description.channels = data[1];
    std::memcpy(&description.rate, data + 2, 4);
    data += 6;
    size -= 6;
    std::vector<uint8_t> headers[3];
    takeHeaders(data, size, description, headers);
    MallocAllocator heap;
    AudioDecoder* decoder = createDecoder<AudioDecoder>(description.codec, heap);
    if (decoder->open(description)) {
        AudioBuffer buffer(&heap);
        if (buffer.allocate(description.channels, 1024)) {
            std::vector<uint8_t> chunk;
            while (nextChunk(data, size, chunk)) {
                Packet packet{};
                packet.data = chunk.data();
                packet.size = static_cast<uint32_t>(chunk.size());
                bool full = false;
                for (int calls = 0; calls < 64 && !decoder->decode(packet, buffer, full); ++calls) {
                }
            }
        }
    }
    decoder->close();
    destroyDecoder(decoder, heap);
    return 0;
}
