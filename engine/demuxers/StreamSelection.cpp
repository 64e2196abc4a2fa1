/*
 * Picks which audio and which video description to play by scanning a file's streams in order.
 */
#include "demuxers/StreamSelection.h"

namespace Veradin {

int32_t selectAudioStream(const StreamDescriptions& streams) {
    int32_t fewest = -1;
    for (uint32_t i = 0; i < streams.count(); ++i) {
        const StreamDescription& d = streams[i];
        if (d.mediaType != MEDIA_AUDIO) {
            continue;
        }
        // An id of 1 wins at once, even over descriptions already seen.
        if (d.id == 1) {
            return static_cast<int32_t>(i);
        }
        // The strict comparison keeps the earliest on a tie: channels 6, 2, 2 select index 1.
        if (fewest < 0 || d.channels < streams[static_cast<uint32_t>(fewest)].channels) {
            fewest = static_cast<int32_t>(i);
        }
    }
    return fewest;
}

int32_t selectVideoStream(const StreamDescriptions& streams) {
    int32_t first = -1;
    for (uint32_t i = 0; i < streams.count(); ++i) {
        const StreamDescription& d = streams[i];
        if (d.mediaType != MEDIA_VIDEO) {
            continue;
        }
        if (d.id == 100) {
            return static_cast<int32_t>(i);
        }
        if (first < 0) {
            first = static_cast<int32_t>(i);
        }
    }
    return first;
}

} // namespace Veradin
