/*
 * Passes video output events to the application's PictureCallbacks, logging opens, closes and
 * clears. Every call hands back the callbacks' data pointer unchanged.
 */
#include "output/CallbackVideoOutput.h"

#include "logging/Log.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "Video output";
} // namespace

bool CallbackVideoOutput::open(uint32_t width, uint32_t height) {
    VDN_LOG_INFO(kModule, "Trying to open video output at %ux%u...", width, height);
    // Any nonzero answer means the application refused this picture size.
    if (callbacks_.open(width, height, callbacks_.data) != 0) {
        VDN_LOG_ERROR(kModule, "Failed to open video output!");
        return false;
    }
    return true;
}

void CallbackVideoOutput::close() {
    VDN_LOG_INFO(kModule, "Closed video output");
    callbacks_.close(callbacks_.data);
}

void CallbackVideoOutput::present(const Frame* picture) {
    // The callback receives the Y plane's pointer and its width and height as the picture block.
    const Frame::Plane& luma = picture->plane(Frame::Y);
    callbacks_.frame(luma.data, luma.width, luma.height, callbacks_.data);
}

void CallbackVideoOutput::clear() {
    VDN_LOG_INFO(kModule, "Clearing video output");
    callbacks_.clear(callbacks_.data);
}

} // namespace Veradin
