#pragma once

#include <cstdint>

namespace Veradin {

// The application's picture callbacks as the engine calls them; the exported
// API adapts its own callback type to this one. All four functions are set;
// `data` is passed back unchanged as their last argument. Threads as in
// VideoOutput: open, close and clear on the control operation's thread (or a
// playback thread at the end of the file), frame on the video playback
// thread.
struct PictureCallbacks {
    // A file with video was opened: 0 accepts the picture size, any other
    // value refuses it.
    int32_t (*open)(uint32_t width, uint32_t height, void* data);
    // Every close of the file, also for files without video.
    void (*close)(void* data);
    // A picture to show: planar YUV 4:2:0 in one block of width x height
    // luma bytes followed by both chroma planes, valid only during the call.
    void (*frame)(const uint8_t* picture, uint32_t width, uint32_t height, void* data);
    // The picture is to be blanked (stop, end of file).
    void (*clear)(void* data);
    void* data;
};

} // namespace Veradin
