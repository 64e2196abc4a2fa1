/*
 * Fuzz target that drives the Ogg demuxer over a whole file: it opens the file, enables every
 * stream, reads, then seeks and reads again.
 */
#include <cstddef>
#include <cstdint>
#include <vector>

#include "OggFuzzInput.h"
#include "demuxers/ogg/OggDemuxer.h"
#include "input/MemoryInputStream.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

// Opens the input as an Ogg file, reads every packet, seeks to the middle,
// the end and the start and reads again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static MallocAllocator heap;
    // Byte 0 is the flag byte described in OggFuzzInput.h; the file is everything after it.
    std::vector<uint8_t> file(data + 1, data + size);
    if ((data[0] & OggFuzz::kFixChecksums) != 0) {
        OggFuzz::fixChecksums(file);
    }
    MemoryInputStream input(file.data(), file.size());
    OggDemuxer demuxer(&heap);
    StreamDescriptions streams(&heap);
    if (demuxer.open(&input, streams)) {
        for (uint32_t i = 0; i < streams.count(); ++i) {
            demuxer.setStreamEnabled(streams[i].id, true);
        }
        uint32_t id;
        Packet packet;
        for (int64_t position :
             {int64_t{-1}, demuxer.endTime() / 2, demuxer.endTime(), int64_t{0}}) {
            if (position >= 0 && !demuxer.seek(position)) {
                continue;
            }
            // The cap bounds a pass whose reads never run out.
            for (int i = 0; i < 100000 && demuxer.readPacket(id, packet); ++i) {
            }
        }
    }
    demuxer.close();
    if (streams.count() != 0) {
        releaseDescriptions(&streams[0], streams.count(), heap, true);
    }
    return 0;
}
