#pragma once

#include "OutputStream.h"

#include <ogg/ogg.h>

#include <cstdio>
#include <map>
#include <vector>

namespace MakeRecording {

struct OggWriterOptions {
    // Largest page body in bytes; 0 for libogg's pages. Small pages hold one packet or a piece.
    int pageSize = 0;
    double maxPageSeconds = 0.5; // a page is closed once it spans this much time
    int64_t dropPage = -1;       // index of a data page of `dropSerial` to leave out
    uint32_t dropSerial = 0;
    bool unsupportedStream = false; // add a Skeleton stream, which carries no media
};

// Writes Ogg links: all BOS pages, then the remaining headers, then the data pages of all streams
// interleaved by time. Calling `writeLink` again appends a chained link.
class OggFileWriter {
public:
    OggFileWriter(std::FILE* out, OggWriterOptions options);

    void writeLink(const std::vector<OutputStream*>& streams);

private:
    void writePage(const ogg_page& page, uint32_t serial, bool data);

    std::FILE* out_;
    OggWriterOptions options_;
    int64_t dataPagesOfDropSerial_ = 0;
    std::map<uint32_t, uint32_t> sequence_; // page numbers per serial, when pages are split
};

} // namespace MakeRecording
