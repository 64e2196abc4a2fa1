#include "demuxers/DemuxerRegistry.h"

#include <cstring>

#include "demuxers/RegisterDemuxer.h"
#include "demuxers/matroska/MatroskaDemuxer.h"
#include "demuxers/matroska/WebMDemuxer.h"
#include "demuxers/ogg/OggDemuxer.h"

namespace Veradin {

namespace {

constexpr uint32_t kProbeSize = 512;

// The registrations live here, in probing order, so that linking the
// registry links every demuxer: a registration object alone in its own file
// of a static library would be dropped by the linker.
RegisterDemuxer<OggDemuxer> gOgg("Ogg");
RegisterDemuxer<MatroskaDemuxer> gMatroska("Matroska");
RegisterDemuxer<WebMDemuxer> gWebM("WebM");

} // namespace

const char* probeInput(InputStream* input) {
    uint8_t bytes[kProbeSize];
    const int64_t got = input->peek(bytes, kProbeSize);
    if (got < 0) {
        return nullptr;
    }
    for (RegisterDemuxerBase* r = RegisterDemuxerBase::first(); r != nullptr; r = r->next()) {
        if (r->probe(bytes, static_cast<uint32_t>(got))) {
            return r->name();
        }
    }
    return nullptr;
}

Demuxer* createDemuxer(const char* name, Allocator* allocator) {
    for (RegisterDemuxerBase* r = RegisterDemuxerBase::first(); r != nullptr; r = r->next()) {
        if (std::strcmp(r->name(), name) == 0) {
            return r->create(allocator);
        }
    }
    return nullptr;
}

void destroyDemuxer(Demuxer* demuxer, Allocator* allocator) {
    destroyObject(*allocator, demuxer);
}

} // namespace Veradin
