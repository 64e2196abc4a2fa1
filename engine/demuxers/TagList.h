#pragma once

#include <cstdint>

namespace Veradin {

// One "name=value" tag; texts are NUL-terminated, lengths exclude the NUL.
struct Tag {
    const char* name;
    const char* value;
    uint32_t nameLength;
    uint32_t valueLength;
};

// A stream's tags in one allocation: this header, then the entries, then all
// texts. Released with one deallocate of the list's address.
struct TagList {
    const char* vendor;
    uint32_t vendorLength;
    Tag* entries;
    uint32_t count;
};

} // namespace Veradin
