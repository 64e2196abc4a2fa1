#pragma once

#include "memory/DataCache.h"
#include "memory/Frame.h"

namespace Veradin {

// The pool of decoded pictures of one stream.
class FrameCache final : public DataCache<Frame> {
public:
    using DataCache<Frame>::DataCache;
};

} // namespace Veradin
