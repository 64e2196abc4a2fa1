#pragma once

#include <cstdint>

#include "output/PictureCallbacks.h"
#include "veradin_player.h"

namespace Veradin {

// Hands the engine's picture events to the application's vdn_video_callbacks,
// each picture as a vdn_video_frame. Copies the callbacks; the outputs given
// callbacks() must not outlive the adapter. Holds no mutable state: its
// functions run on whichever thread the output calls them.
class VideoCallbackAdapter {
public:
    explicit VideoCallbackAdapter(const vdn_video_callbacks* callbacks) : callbacks_(*callbacks) {}
    VideoCallbackAdapter(const VideoCallbackAdapter&) = delete;
    VideoCallbackAdapter& operator=(const VideoCallbackAdapter&) = delete;

    // The engine's callbacks, with this adapter as their data.
    PictureCallbacks callbacks();

private:
    // The application's callbacks of the adapter that `data` points to.
    static const vdn_video_callbacks& application(void* data);
    static int32_t open(uint32_t width, uint32_t height, void* data);
    static void close(void* data);
    static void frame(const uint8_t* picture, uint32_t width, uint32_t height, void* data);
    static void clear(void* data);

    const vdn_video_callbacks callbacks_;
};

} // namespace Veradin
