#pragma once

#include <cstdint>

#include "demuxers/matroska/EbmlReader.h"

namespace Veradin {

// The EBML header that opens a Matroska or WebM file.
struct EbmlHeader {
    enum DocType : uint32_t { DOC_MATROSKA, DOC_WEBM, DOC_UNKNOWN };

    DocType docType;
    uint64_t docTypeVersion;
    uint64_t docTypeReadVersion;
    uint64_t version;
    uint64_t readVersion;
    uint64_t maxIdLength;
    uint64_t maxSizeLength;

    // Reads the header element at the reader's position (which it leaves
    // at the header's end). Values default to 1 and the doc type to
    // Matroska; a doc type other than "matroska" or "webm" is DOC_UNKNOWN.
    // False when the first element is not EBML, it cannot be read, or it
    // asks for a reader version other than 1, identifiers longer than 4 or
    // sizes longer than 8 bytes.
    bool read(EbmlReader& reader, uint64_t limit);

    // A header this demuxer reads: a known doc type, read version up to 4.
    bool readable() const { return docType != DOC_UNKNOWN && docTypeReadVersion <= 4; }
};

// Whether the first bytes of a file hold a readable EBML header of
// `docType`; the header must end within them.
bool probeEbmlHeader(const uint8_t* bytes, uint32_t length, EbmlHeader::DocType docType);

} // namespace Veradin
