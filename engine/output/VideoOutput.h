#pragma once

#include <cstdint>

#include "memory/Frame.h"

namespace Veradin {

// Where decoded pictures leave the engine.
//
// open, close and clear run on the thread of the control operation (or on a
// playback thread at the end of the file); present runs on the video
// playback thread. Implementations must be safe to call from those threads.
class VideoOutput {
public:
    virtual ~VideoOutput() = default;
    // False when the picture size is refused.
    virtual bool open(uint32_t width, uint32_t height) = 0;
    // Called on every close of the file, also without video.
    virtual void close() = 0;
    // Shows one picture; the picture stays the caller's and is valid only
    // during the call.
    virtual void present(const Frame* picture) = 0;
    // Blanks the picture (stop, end of file), also without video.
    virtual void clear() = 0;
};

} // namespace Veradin
