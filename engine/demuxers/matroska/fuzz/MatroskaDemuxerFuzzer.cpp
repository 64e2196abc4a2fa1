/*
 * Fuzz entry point for the whole Matroska demuxer. The probe over at most the first 512 bytes
 * picks the WebM or the Matroska class, and demux opens the input, enables every stream, then
 * reads and seeks through it. One static heap serves every run, and the descriptions are released
 * after close.
 */
#include <cstddef>
#include <cstdint>

#include "demuxers/matroska/MatroskaDemuxer.h"
#include "demuxers/matroska/WebMDemuxer.h"
#include "input/MemoryInputStream.h"
#include "memory/MallocAllocator.h"

using namespace Veradin;

namespace {

// Opens the input with the demuxer the probe would choose (Matroska when
// none), reads every packet, seeks to the middle, the end and the start and
// reads again.
void demux(MatroskaDemuxer& demuxer, MemoryInputStream& input, Allocator& heap) {
    StreamDescriptions streams(&heap);
    if (demuxer.open(&input, streams)) {
        for (uint32_t i = 0; i < streams.count(); ++i) {
            demuxer.setStreamEnabled(streams[i].id, true);
        }
        uint32_t id;
        Packet packet;
        // -1 means no seek, so the first pass reads from where open left the demuxer; a failed
        // seek skips that pass.
        for (int64_t position :
             {int64_t{-1}, demuxer.endTime() / 2, demuxer.endTime(), int64_t{0}}) {
            if (position >= 0 && !demuxer.seek(position)) {
                continue;
            }
            // The cap of 100000 packets bounds each pass even if readPacket never reports an end.
            for (int i = 0; i < 100000 && demuxer.readPacket(id, packet); ++i) {
            }
        }
    }
    demuxer.close();
    if (streams.count() != 0) {
        releaseDescriptions(&streams[0], streams.count(), heap, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MallocAllocator heap;
    MemoryInputStream input(data, size);
    const auto probed = static_cast<uint32_t>(size < 512 ? size : 512);
    if (WebMDemuxer::probe(data, probed)) {
        WebMDemuxer demuxer(&heap);
        demux(demuxer, input, heap);
    } else {
        MatroskaDemuxer demuxer(&heap);
        demux(demuxer, input, heap);
    }
    return 0;
}
