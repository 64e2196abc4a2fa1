#pragma once

#include <cstdint>

#include "player/PlayerSession.h"
#include "veradin_player.h"

namespace Veradin {

// The object behind a vdn_handle, in default-allocator memory.
struct PlayerHandle {
    // "VDN " read as a little-endian 32-bit value.
    static constexpr uint32_t kTag = 0x204E4456u;

    explicit PlayerHandle(Allocator* allocator, const vdn_video_callbacks& video)
        : videoCallbacks(video), session(allocator) {}

    uint32_t tag = kTag;
    vdn_video_callbacks videoCallbacks;
    PlayerSession session;
    vdn_state_callbacks stateCallbacks{};
};

} // namespace Veradin
