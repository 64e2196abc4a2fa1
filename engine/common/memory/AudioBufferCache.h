#pragma once

#include "memory/AudioBuffer.h"
#include "memory/DataCache.h"

namespace Veradin {

// The pool of decoded audio buffers of one stream.
class AudioBufferCache final : public DataCache<AudioBuffer> {
public:
    using DataCache<AudioBuffer>::DataCache;
};

} // namespace Veradin
