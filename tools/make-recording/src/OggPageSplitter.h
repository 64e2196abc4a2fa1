#pragma once

#include "Bytes.h"

#include <ogg/ogg.h>

#include <vector>

namespace MakeRecording {

// Cuts a page that holds at most one packet ending into pages of at most `maxBody` bytes
// (at least one lacing segment each), so that packets span many small pages. libogg itself never
// closes a page before four packets are complete. Pages are renumbered from `sequence`.
class OggPageSplitter {
public:
    static std::vector<Bytes> split(const ogg_page& page, size_t maxBody, uint32_t& sequence);
};

} // namespace MakeRecording
