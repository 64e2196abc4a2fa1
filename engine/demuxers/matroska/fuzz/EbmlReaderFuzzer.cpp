#include <cstddef>
#include <cstdint>

#include "demuxers/matroska/EbmlHeader.h"
#include "demuxers/matroska/EbmlReader.h"
#include "input/MemoryInputStream.h"

using namespace Veradin;

namespace {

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
    int depth = *static_cast<int*>(context) + 1;
    if (depth > kMaxDepth) {
        return reader.input()->skip(size);
    }
    const EbmlReader::Child children[] = {
        {0x18538067, readMaster, &depth}, {0x114D9B74, readMaster, &depth},
        {0x4DBB, readMaster, &depth},     {0x1549A966, readMaster, &depth},
        {0x1654AE6B, readMaster, &depth}, {0xAE, readMaster, &depth},
        {0xE0, readMaster, &depth},       {0xE1, readMaster, &depth},
        {0x1254C367, readMaster, &depth}, {0x7373, readMaster, &depth},
        {0x67C8, readMaster, &depth},     {0x1C53BB6B, readMaster, &depth},
        {0xBB, readMaster, &depth},       {0xB7, readMaster, &depth},
        {0x1F43B675, readMaster, &depth}, {0x53AB, readUnsigned32, nullptr},
        {0x53AC, readUnsigned, nullptr},  {0x2AD7B1, readUnsigned, nullptr},
        {0x4489, readFloat, nullptr},     {0x4D80, readText, nullptr},
        {0xD7, readUnsigned32, nullptr},  {0x86, readText, nullptr},
        {0xB0, readUnsigned16, nullptr},  {0xB5, readFloat, nullptr},
        {0xE7, readUnsigned, nullptr},    {0, nullptr, nullptr},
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
    if (!header.read(reader, size)) {
        input.rewind();
    }
    int depth = 0;
    uint32_t id;
    uint64_t elementSize;
    while (reader.readElementHeader(size, id, elementSize)) {
        if (elementSize == kEbmlUnknownSize) {
            elementSize = size - static_cast<uint64_t>(input.tell());
        }
        const int64_t start = input.tell();
        readMaster(reader, elementSize, &depth);
        if (start < 0 || !input.seek(static_cast<uint64_t>(start) + elementSize)) {
            break;
        }
    }
    return 0;
}
