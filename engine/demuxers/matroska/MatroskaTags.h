#pragma once

#include <cstdint>

#include "demuxers/Demuxer.h"
#include "demuxers/matroska/EbmlReader.h"
#include "demuxers/matroska/MatroskaTracks.h"
#include "memory/Allocator.h"

namespace Veradin {

// Reads the Tags element at the reader's position (ending before
// `segmentEnd`) and gives each description from `first` on a tag list (one
// block from `allocator`) of the SimpleTags of every Tag aimed at its
// track's UID (looked up in `tracks`) or at no track. The payload is parsed from one copy in
// `temporary` memory. False when the element cannot be read; the description being filled then
// keeps no tags.
bool readMatroskaTags(EbmlReader& reader, StreamDescriptions& descriptions, uint32_t first,
                      const MatroskaTracks& tracks, uint64_t segmentEnd, Allocator& allocator,
                      Allocator& temporary);

} // namespace Veradin
