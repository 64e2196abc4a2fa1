#include "VideoCallbackAdapter.h"

namespace Veradin {

// Turns the engine's picture events into calls on the application's vdn_video_callbacks.
// callbacks() packs the static functions with this adapter as their data. Each one casts data back
// through application() and passes the application's own data pointer on.
PictureCallbacks VideoCallbackAdapter::callbacks() {
    return PictureCallbacks{open, close, frame, clear, this};
}

const vdn_video_callbacks& VideoCallbackAdapter::application(void* data) {
    return static_cast<const VideoCallbackAdapter*>(data)->callbacks_;
}

int32_t VideoCallbackAdapter::open(uint32_t width, uint32_t height, void* data) {
    const vdn_video_callbacks& callbacks = application(data);
    return callbacks.open(width, height, callbacks.data);
}

void VideoCallbackAdapter::close(void* data) {
    const vdn_video_callbacks& callbacks = application(data);
    callbacks.close(callbacks.data);
}

void VideoCallbackAdapter::frame(const uint8_t* picture, uint32_t width, uint32_t height,
                                 void* data) {
    const vdn_video_callbacks& callbacks = application(data);
    // The frame lives on this stack, so the application may read it only during the call.
    const vdn_video_frame frame{picture, width, height};
    callbacks.frame(&frame, callbacks.data);
}

void VideoCallbackAdapter::clear(void* data) {
    const vdn_video_callbacks& callbacks = application(data);
    callbacks.clear(callbacks.data);
}

} // namespace Veradin
