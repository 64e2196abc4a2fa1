/*
 * Parses a Matroska Tags element and gives each stream description a tag list of the SimpleTags
 * that apply to its track. readMatroskaTags copies the whole element payload once into temporary
 * memory. readTagsOf then parses that copy twice per description, with a TagPass shared by all the
 * element callbacks. The measuring pass sums entries and bytes, one block is allocated, and the
 * filling pass copies names and values into it. Text pointers taken while parsing point into the
 * payload copy, so the copy must outlive both passes.
 */
#include "demuxers/matroska/MatroskaTags.h"

#include <cstring>

#include "demuxers/matroska/MatroskaIds.h"
#include "input/MemoryInputStream.h"

namespace Veradin {

namespace {

using namespace MatroskaId;

// One pass over the Tags payload for one description: first measuring the
// tag list, then filling it.
struct TagPass {
    const uint8_t* payload;
    // The UID this description's tags must name; a Tag naming any other nonzero UID is left out.
    uint64_t trackUidOfStream;
    bool filling;
    // Measuring: entries and bytes of the list.
    uint64_t entries;
    uint64_t bytes;
    // Filling: the next entry and the next free text byte.
    Tag* entry;
    char* text;
    // Compared with entries after the fill pass; if the two passes disagree, the block is dropped.
    uint32_t filled;
    // The Tag being read.
    uint64_t trackUid;
    uint64_t tagEntries;
    uint64_t tagBytes;
    // The SimpleTag being read: its first TagName and TagString.
    const char* name;
    uint64_t nameLength;
    const char* value;
    uint64_t valueLength;
};

// Points at a text element's payload, up to its first NUL.
bool takeText(EbmlReader& reader, uint64_t size, const TagPass& pass, const char*& text,
              uint64_t& length) {
    // The memory stream's positions are offsets into payload, so the text is pointed at in place
    // rather than read out.
    const int64_t position = reader.input()->tell();
    if (position < 0 || !reader.input()->skip(size)) {
        return false;
    }
    // Only the first TagName or TagString of a SimpleTag is kept, and later ones are only skipped.
    // strnlen bounds the length by the element size, so a text without a NUL takes its full size.
    if (text == nullptr) {
        text = reinterpret_cast<const char*>(pass.payload + position);
        length = strnlen(text, size);
    }
    return true;
}

bool readName(EbmlReader& reader, uint64_t size, void* context) {
    auto& pass = *static_cast<TagPass*>(context);
    return takeText(reader, size, pass, pass.name, pass.nameLength);
}

bool readString(EbmlReader& reader, uint64_t size, void* context) {
    auto& pass = *static_cast<TagPass*>(context);
    return takeText(reader, size, pass, pass.value, pass.valueLength);
}

// Hands out length + 1 bytes from the text area. An absent text takes none and becomes an empty
// literal, matching the zero bytes the measuring pass counted for it.
const char* copyText(char*& free, const char* text, uint64_t length) {
    if (text == nullptr) {
        return "";
    }
    char* copy = free;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    free += length + 1;
    return copy;
}

bool readSimpleTag(EbmlReader& reader, uint64_t size, void* context) {
    auto& pass = *static_cast<TagPass*>(context);
    // Reset for each SimpleTag so a missing TagName or TagString reads as null rather than as the
    // previous SimpleTag's text.
    pass.name = pass.value = nullptr;
    pass.nameLength = pass.valueLength = 0;
    const EbmlReader::Child children[] = {
        {kTagName, readName, &pass},
        {kTagString, readString, &pass},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size)) {
        return false;
    }
    if (pass.filling) {
        pass.entry->name = copyText(pass.text, pass.name, pass.nameLength);
        pass.entry->value = copyText(pass.text, pass.value, pass.valueLength);
        pass.entry->nameLength = static_cast<uint32_t>(pass.nameLength);
        pass.entry->valueLength = static_cast<uint32_t>(pass.valueLength);
        ++pass.entry;
        ++pass.filled;
        return true;
    }
    // Example: TagName "TITLE" and TagString "Song" add one entry and sizeof(Tag) + 6 + 5 bytes.
    ++pass.tagEntries;
    pass.tagBytes += sizeof(Tag);
    pass.tagBytes += pass.name != nullptr ? pass.nameLength + 1 : 0;
    pass.tagBytes += pass.value != nullptr ? pass.valueLength + 1 : 0;
    return true;
}

// Each TagTrackUID overwrites the previous one, so only the last one read in Targets counts.
bool readTrackUid(EbmlReader& reader, uint64_t size, void* context) {
    auto& pass = *static_cast<TagPass*>(context);
    return reader.readUnsigned(size, pass.trackUid);
}

bool readTargets(EbmlReader& reader, uint64_t size, void* context) {
    const EbmlReader::Child children[] = {
        {kTagTrackUid, readTrackUid, context},
        {0, nullptr, nullptr},
    };
    return reader.parseChildren(children, size);
}

bool skipElement(EbmlReader& reader, uint64_t size, void*) {
    return reader.input()->skip(size);
}

bool readTag(EbmlReader& reader, uint64_t size, void* context) {
    auto& pass = *static_cast<TagPass*>(context);
    // Kept so that a matching Tag can be parsed again from its first child during the fill pass.
    const int64_t start = reader.input()->tell();
    if (start < 0) {
        return false;
    }
    // Whether the Tag is aimed at this stream is known only at its end, so
    // the fill reads a matching Tag a second time.
    pass.trackUid = 0;
    pass.tagEntries = pass.tagBytes = 0;
    // The first parse of every Tag only measures, even during the fill pass, so nothing is written
    // for a Tag that turns out to name another track.
    const bool filling = pass.filling;
    pass.filling = false;
    const EbmlReader::Child measure[] = {
        {kTargets, readTargets, &pass},
        {kSimpleTag, readSimpleTag, &pass},
        {0, nullptr, nullptr},
    };
    const bool measured = reader.parseChildren(measure, size);
    pass.filling = filling;
    if (!measured) {
        return false;
    }
    // A Tag with no TagTrackUID, or with a zero one, is taken by every description.
    if (pass.trackUid != 0 && pass.trackUid != pass.trackUidOfStream) {
        return true;
    }
    if (!filling) {
        pass.entries += pass.tagEntries;
        pass.bytes += pass.tagBytes;
        return true;
    }
    const EbmlReader::Child fill[] = {
        {kTargets, skipElement, nullptr},
        {kSimpleTag, readSimpleTag, &pass},
        {0, nullptr, nullptr},
    };
    // Targets has already been judged, so the second parse skips it and writes the SimpleTags into
    // the block.
    return reader.input()->seek(static_cast<uint64_t>(start)) && reader.parseChildren(fill, size);
}

bool readTagsOf(StreamDescription& description, uint64_t trackUid, const uint8_t* payload,
                uint64_t size, Allocator& allocator) {
    MemoryInputStream input(payload, size);
    EbmlReader reader(&input);
    TagPass pass;
    std::memset(&pass, 0, sizeof pass);
    pass.payload = payload;
    pass.trackUidOfStream = trackUid;
    const EbmlReader::Child children[] = {
        {kTag, readTag, &pass},
        {0, nullptr, nullptr},
    };
    if (!reader.parseChildren(children, size)) {
        return false;
    }
    // A description with no matching SimpleTag allocates nothing, and its tags are left as they
    // were.
    if (pass.entries == 0) {
        return true;
    }
    // The count is kept in 32 bits, both in filled and in the list.
    if (pass.entries > UINT32_MAX) {
        return false;
    }
    // bytes already holds sizeof(Tag) per entry plus each kept text with its NUL. The block is
    // laid out as the list header, then the entry array, then the text.
    auto* block = static_cast<uint8_t*>(allocator.allocate(sizeof(TagList) + pass.bytes, 16));
    if (block == nullptr) {
        return false;
    }
    // Only the header and the entries are zeroed; copyText writes the text area.
    std::memset(block, 0, sizeof(TagList) + pass.entries * sizeof(Tag));
    auto* list = reinterpret_cast<TagList*>(block);
    list->vendor = "";
    list->entries = reinterpret_cast<Tag*>(block + sizeof(TagList));
    pass.filling = true;
    pass.entry = list->entries;
    pass.text = reinterpret_cast<char*>(list->entries + pass.entries);
    // The fill pass reparses the same payload from its start, this time with filling set.
    if (!input.rewind() || !reader.parseChildren(children, size) || pass.filled != pass.entries) {
        allocator.deallocate(block);
        return false;
    }
    list->count = pass.filled;
    description.tags = list;
    return true;
}

} // namespace

bool readMatroskaTags(EbmlReader& reader, StreamDescriptions& descriptions, uint32_t first,
                      const MatroskaTracks& tracks, uint64_t segmentEnd, Allocator& allocator,
                      Allocator& temporary) {
    uint32_t id;
    uint64_t size;
    // An element of unknown size cannot be copied as one payload.
    if (!reader.readElementHeader(segmentEnd, id, size) || id != kTags ||
        size == kEbmlUnknownSize) {
        return false;
    }
    InputStream* input = reader.input();
    // At least one byte is requested, so an empty element still gets a pointer.
    auto* payload = static_cast<uint8_t*>(temporary.allocate(size == 0 ? 1 : size, 16));
    if (payload == nullptr) {
        return false;
    }
    bool read = input->read(payload, size) == static_cast<int64_t>(size);
    // Each description is parsed on its own over the same copy. The first failure stops the loop
    // and leaves the later descriptions untouched.
    for (uint32_t i = first; read && i < descriptions.count(); ++i) {
        // A description whose id matches no known track is looked up with its id taken as the UID.
        read =
            readTagsOf(descriptions[i], tracks.uid(descriptions[i].id), payload, size, allocator);
    }
    temporary.deallocate(payload);
    return read;
}

} // namespace Veradin
