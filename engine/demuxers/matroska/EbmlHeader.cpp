/*
 * Parses the EBML header that opens a Matroska or WebM file through the reader's child-table walk
 * and checks it against the limits the demuxer accepts; probeEbmlHeader runs the same parse over a
 * memory stream of a file's first bytes.
 */
#include "demuxers/matroska/EbmlHeader.h"

#include <cstring>

#include "demuxers/matroska/MatroskaIds.h"
#include "input/MemoryInputStream.h"

namespace Veradin {

namespace {

using namespace MatroskaId;

constexpr uint32_t kDocTypeCapacity = 64;

bool readValue(EbmlReader& reader, uint64_t size, void* value) {
    // The context is the uint64_t field named in the child table.
    return reader.readUnsigned(size, *static_cast<uint64_t*>(value));
}

bool readDocType(EbmlReader& reader, uint64_t size, void* context) {
    char text[kDocTypeCapacity];
    if (!reader.readText(size, text, kDocTypeCapacity)) {
        return false;
    }
    auto& docType = *static_cast<EbmlHeader::DocType*>(context);
    if (std::strcmp(text, "matroska") == 0) {
        docType = EbmlHeader::DOC_MATROSKA;
    } else if (std::strcmp(text, "webm") == 0) {
        docType = EbmlHeader::DOC_WEBM;
    } else {
        // Any other doc type is kept as DOC_UNKNOWN rather than failing, so read succeeds and
        // readable() refuses it.
        docType = EbmlHeader::DOC_UNKNOWN;
    }
    return true;
}

} // namespace

bool EbmlHeader::read(EbmlReader& reader, uint64_t limit) {
    docType = DOC_MATROSKA;
    // Defaults for elements the header leaves out.
    docTypeVersion = docTypeReadVersion = version = readVersion = maxIdLength = maxSizeLength = 1;
    uint32_t id;
    uint64_t size;
    if (!reader.readElementHeader(limit, id, size) || id != kEbml) {
        return false;
    }
    // Routes each child id to its reader and field; the table ends with a zero entry.
    const EbmlReader::Child children[] = {
        {kDocType, readDocType, &docType},
        {kDocTypeVersion, readValue, &docTypeVersion},
        {kDocTypeReadVersion, readValue, &docTypeReadVersion},
        {kEbmlVersion, readValue, &version},
        {kEbmlReadVersion, readValue, &readVersion},
        {kEbmlMaxIdLength, readValue, &maxIdLength},
        {kEbmlMaxSizeLength, readValue, &maxSizeLength},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size) && readVersion == 1 && maxIdLength <= 4 &&
           maxSizeLength <= 8;
}

bool probeEbmlHeader(const uint8_t* bytes, uint32_t length, EbmlHeader::DocType docType) {
    MemoryInputStream input(bytes, length);
    EbmlReader reader(&input);
    EbmlHeader header;
    // Bounding the read by length makes a header that runs past the probed bytes fail.
    return header.read(reader, length) && header.readable() && header.docType == docType;
}

} // namespace Veradin
