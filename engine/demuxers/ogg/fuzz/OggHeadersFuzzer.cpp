#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "demuxers/PacketDurationCalculator.h"
#include "demuxers/ogg/OggCodecInfo.h"
#include "demuxers/ogg/OggStream.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

// Input: the codec table row; a byte whose value modulo 3 is the header
// packet number and whose third is the stream id; then the packet. Parses it as that header, then
// runs the codec's duration set-up with the packet as every header, the packet durations and the
// granule conversion on the packet's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    static MallocAllocator heap;
    const OggCodecInfo& codec = oggCodecTable()[data[0] % oggCodecCount()];
    std::vector<uint8_t> bytes(data + 2, data + size);
    ogg_packet packet{};
    packet.packet = bytes.data();
    packet.bytes = static_cast<long>(bytes.size());
    packet.packetno = data[1] % 3;

    OggStream stream{};
    stream.codec = &codec;
    StreamDescription description{};
    description.id = data[1] / 3;
    codec.header(stream, description, packet, heap);
    for (auto*& header : description.headers) {
        header = bytes.data();
    }
    for (auto& headerSize : description.headerSizes) {
        headerSize = static_cast<uint32_t>(bytes.size());
    }
    PacketDurationCalculator calculator;
    if (setUpDurationCalculator(calculator, description)) {
        for (size_t at = 0; at < bytes.size(); at += 7) {
            packetDuration(calculator, bytes.data() + at, static_cast<uint32_t>(bytes.size() - at));
        }
    }
    if (bytes.size() >= 8) {
        int64_t granule;
        std::memcpy(&granule, bytes.data(), 8);
        int64_t dts;
        bool keyframe;
        codec.granule(stream, granule, &dts, &keyframe);
        if (codec.keyframe != nullptr) {
            codec.keyframe(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
    }
    heap.deallocate(description.tags);
    return 0;
}
