#include "demuxers/StreamDescription.h"

namespace Veradin {

void StreamDescription::release(Allocator& allocator, bool releaseTags) {
    for (int i = 0; i < kMaxHeaders; ++i) {
        allocator.deallocate(headers[i]);
        headers[i] = nullptr;
        headerSizes[i] = 0;
    }
    if (releaseTags) {
        allocator.deallocate(tags);
        tags = nullptr;
    }
}

void releaseDescriptions(StreamDescription* descriptions, uint32_t count, Allocator& allocator,
                         bool releaseTags) {
    for (uint32_t i = 0; i < count; ++i) {
        descriptions[i].release(allocator, releaseTags);
    }
}

} // namespace Veradin
