#pragma once

#include <cstdint>

#include "demuxers/matroska/MatroskaDemuxer.h"

namespace Veradin {

// Reads WebM files: a Matroska demuxer registered for the doc type "webm".
class WebMDemuxer final : public MatroskaDemuxer {
public:
    explicit WebMDemuxer(Allocator* allocator);
    ~WebMDemuxer() override;

    // An EBML header of doc type "webm" with a read version up to 4.
    static bool probe(const uint8_t* bytes, uint32_t length);
};

} // namespace Veradin
