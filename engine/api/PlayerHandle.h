#pragma once

#include <cstdint>

#include "VideoCallbackAdapter.h"
#include "output/CallbackVideoOutput.h"
#include "output/PaAudioOutput.h"
#include "player/PlayerSession.h"
#include "veradin_player.h"

namespace Veradin {

// The object behind a vdn_handle, in default-allocator memory. The session
// uses the two outputs, which live as long as it does; the video output
// calls the application through videoCallbacks, declared before it.
struct PlayerHandle {
    // "VDN " read as a little-endian 32-bit value.
    static constexpr uint32_t kTag = 0x204E4456u;

    PlayerHandle(Allocator* allocator, const vdn_video_callbacks* video)
        : videoCallbacks(video), videoOutput(videoCallbacks.callbacks()),
          session(allocator, &audioOutput, &videoOutput) {}

    uint32_t tag = kTag;
    PaAudioOutput audioOutput;
    VideoCallbackAdapter videoCallbacks;
    CallbackVideoOutput videoOutput;
    PlayerSession session;
    vdn_state_callbacks stateCallbacks{};
    // The next live handle (HandleRegistry).
    PlayerHandle* nextLive = nullptr;
};

} // namespace Veradin
