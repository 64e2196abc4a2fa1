#pragma once

#include "demuxers/Demuxer.h"
#include "input/InputStream.h"
#include "memory/Allocator.h"

namespace Veradin {

// The registered name of the first demuxer (in the order Ogg, Matroska,
// WebM) that accepts the first bytes of `input`, peeked without consuming
// them; null when none does or the peek fails.
const char* probeInput(InputStream* input);

// A new demuxer of the registered `name` (exact match); null when there is
// no such demuxer or no memory.
Demuxer* createDemuxer(const char* name, Allocator* allocator);

// Destroys a demuxer made by createDemuxer with the same allocator.
void destroyDemuxer(Demuxer* demuxer, Allocator* allocator);

} // namespace Veradin
