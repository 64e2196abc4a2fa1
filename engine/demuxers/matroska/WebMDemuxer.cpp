/*
 * Matroska demuxer named "webm" whose probe accepts only an EBML header that declares the WebM doc
 * type.
 */
#include "demuxers/matroska/WebMDemuxer.h"

#include "demuxers/matroska/EbmlHeader.h"

namespace Veradin {

WebMDemuxer::WebMDemuxer(Allocator* allocator) : MatroskaDemuxer(allocator, "webm") {}

WebMDemuxer::~WebMDemuxer() = default;

bool WebMDemuxer::probe(const uint8_t* bytes, uint32_t length) {
    return probeEbmlHeader(bytes, length, EbmlHeader::DOC_WEBM);
}

} // namespace Veradin
