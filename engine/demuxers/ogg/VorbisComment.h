#pragma once

#include <cstdint>

#include "demuxers/StreamDescription.h"
#include "memory/Allocator.h"

namespace Veradin {

// Reads a Vorbis-comment block that follows `prefix` codec-specific bytes
// of a comment header packet into the description's tag list (one
// allocation from `allocator`, alignment 16). A damaged block only loses the
// tags and is logged; false only when the memory for the list is missing.
bool readVorbisComment(StreamDescription& description, const uint8_t* packet, uint32_t size,
                       uint32_t prefix, Allocator& allocator);

} // namespace Veradin
