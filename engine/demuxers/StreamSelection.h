#pragma once

#include <cstdint>

#include "demuxers/Demuxer.h"

namespace Veradin {

// The audio description to play: the first with id 1, else the one with the
// fewest channels (the earliest on a tie); -1 when there is no audio.
int32_t selectAudioStream(const StreamDescriptions& streams);
// The video description to show: the first with id 100, else the first
// video description; -1 when there is no video.
int32_t selectVideoStream(const StreamDescriptions& streams);

} // namespace Veradin
