/*
 * Fuzz entry point for the EBML reader. After an optional EBML header, each top-level element is
 * walked as a Matroska tree by readMaster, which hands children to parseChildren through tables.
 * Masters recurse with a depth counter passed as the context pointer, and leaf values go to the
 * reader's typed readers. Values and results are thrown away, because only the reading itself is
 * exercised. After each top-level element the input is moved to that element's end, so a handler
 * that stops early does not shift the next header.
 */
#include <cstddef>
#include <cstdint>

#include "demuxers/matroska/EbmlHeader.h"
#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaIds.h"
#include "input/MemoryInputStream.h"

using namespace Veradin;
using namespace Veradin::MatroskaId;

namespace {

// Past this many nested masters the payload is skipped unread, which bounds the recursion on
// deeply nested input.
constexpr int kMaxDepth = 64;

bool readMaster(EbmlReader& reader, uint64_t size, void* context);

bool readUnsigned(EbmlReader& reader, uint64_t size, void*) {
    uint64_t value;
    return reader.readUnsigned(size, value);
}

bool readUnsigned32(EbmlReader& reader, uint64_t size, void*) {
    uint32_t value;
    return reader.readUnsigned32(size, value);
}

bool readUnsigned16(EbmlReader& reader, uint64_t size, void*) {
    uint16_t value;
    return reader.readUnsigned16(size, value);
}

bool readFloat(EbmlReader& reader, uint64_t size, void*) {
    double value;
    return reader.readFloat(size, value);
}

bool readText(EbmlReader& reader, uint64_t size, void*) {
    char text[128];
    return reader.readText(size, text, sizeof text);
}

// The Matroska masters are descended into (to a bounded depth), the values
// read with the reader that the demuxer uses for them.
bool readMaster(EbmlReader& reader, uint64_t size, void* context) {
    // Each master's table passes a pointer to its own depth, so a child master sees one more than
    // its parent; the top level starts from 0.
    int depth = *static_cast<int*>(context) + 1;
    if (depth > kMaxDepth) {
        return reader.input()->skip(size);
    }
    const EbmlReader::Child children[] = {
        {kSegment, readMaster, &depth},
        {kSeekHead, readMaster, &depth},
        {kSeek, readMaster, &depth},
        {kInfo, readMaster, &depth},
        {kTracks, readMaster, &depth},
        {kTrackEntry, readMaster, &depth},
        {kVideo, readMaster, &depth},
        {kAudio, readMaster, &depth},
        {kTags, readMaster, &depth},
        {kTag, readMaster, &depth},
        {kSimpleTag, readMaster, &depth},
        {kCues, readMaster, &depth},
        {kCuePoint, readMaster, &depth},
        {kCueTrackPositions, readMaster, &depth},
        {kCluster, readMaster, &depth},
        {kSeekId, readUnsigned32, nullptr},
        {kSeekPosition, readUnsigned, nullptr},
        {kTimecodeScale, readUnsigned, nullptr},
        {kDuration, readFloat, nullptr},
        {kMuxingApp, readText, nullptr},
        {kTrackNumber, readUnsigned32, nullptr},
        {kCodecId, readText, nullptr},
        {kPixelWidth, readUnsigned16, nullptr},
        {kSamplingFrequency, readFloat, nullptr},
        {kTimecode, readUnsigned, nullptr},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size);
}

} // namespace

// Reads the EBML header, then every top-level element of the input as a
// tree of Matroska elements.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryInputStream input(data, size);
    EbmlReader reader(&input);
    EbmlHeader header;
    // A missing or malformed header rewinds the input, so the same bytes are also walked as plain
    // elements.
    if (!header.read(reader, size)) {
        input.rewind();
    }
    int depth = 0;
    uint32_t id;
    uint64_t elementSize;
    while (reader.readElementHeader(size, id, elementSize)) {
        // An element of unknown size is taken to run to the end of the input.
        if (elementSize == kEbmlUnknownSize) {
            elementSize = size - static_cast<uint64_t>(input.tell());
        }
        const int64_t start = input.tell();
        readMaster(reader, elementSize, &depth);
        // Seeking to start plus size puts the loop at the next top-level element whatever
        // readMaster consumed; a failed seek ends the walk.
        if (start < 0 || !input.seek(static_cast<uint64_t>(start) + elementSize)) {
            break;
        }
    }
    return 0;
}
