// Opens the Theora, Dirac, VP8 and VP9 adapters on arbitrary header packets
// and description fields, then decodes the rest of the input as packets
// into a frame of the described size.
//
// Input: byte 0 picks the codec (mod 4), bytes 1-2 and 3-4 the width and
// height (little-endian, at most 1023), byte 5 the frame-rate numerator,
// byte 6 its denominator, then up to three headers and any number of
// packets, each a 16-bit little-endian length and that many bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "decoder/DecoderRegistry.h"
#include "memory/Frame.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) {
        return 0;
    }
    static const CodecId codecs[] = {CODEC_THEORA, CODEC_DIRAC, CODEC_VP8, CODEC_VP9};
    StreamDescription description{};
    description.codec = codecs[data[0] % 4];
    description.mediaType = MEDIA_VIDEO;
    // Small pictures keep every run fast; sizes above that add nothing.
    description.width = static_cast<uint16_t>((data[1] | data[2] << 8) & 1023);
    description.height = static_cast<uint16_t>((data[3] | data[4] << 8) & 1023);
    description.rate = data[5];
    description.channels = data[6];
    data += 7;
    size -= 7;
    std::vector<uint8_t> headers[3];
    takeHeaders(data, size, description, headers);
    MallocAllocator heap;
    VideoDecoder* decoder = createDecoder<VideoDecoder>(description.codec, heap);
    if (decoder->open(description)) {
        Frame frame(&heap);
        if (frame.allocate(description.width, description.height)) {
            std::vector<uint8_t> chunk;
            while (nextChunk(data, size, chunk)) {
                Packet packet{};
                packet.data = chunk.data();
                packet.size = static_cast<uint32_t>(chunk.size());
                bool full = false;
                for (int calls = 0; calls < 64 && !decoder->decode(packet, frame, full); ++calls) {
                    full = false;
                }
            }
        }
    }
    decoder->close();
    destroyDecoder(decoder, heap);
    return 0;
}
