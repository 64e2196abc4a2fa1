/*
 * Frees a description's owned buffers and works out how far before a seek target a decoder must
 * start.
 */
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

int64_t seekPreRoll(const StreamDescription& description) {
    if (description.codec == CODEC_OPUS) {
        return 200000000;
    }
    // The identification header's byte 28 holds the block sizes' exponents.
    if (description.codec == CODEC_VORBIS && description.headers[0] != nullptr &&
        description.headerSizes[0] > 28 && description.rate != 0) {
        // Example: a high nibble of 11 gives a long block of 2048.
        const uint32_t longBlock = 1u << (description.headers[0][28] >> 4);
        // At 44100 Hz, 1024 samples come to 23219954 ns after truncation; the added 1 keeps the
        // pre-roll from falling short.
        return static_cast<int64_t>(longBlock / 2) * 1000000000 / description.rate + 1;
    }
    return 0;
}

void releaseDescriptions(StreamDescription* descriptions, uint32_t count, Allocator& allocator,
                         bool releaseTags) {
    for (uint32_t i = 0; i < count; ++i) {
        descriptions[i].release(allocator, releaseTags);
    }
}

} // namespace Veradin
