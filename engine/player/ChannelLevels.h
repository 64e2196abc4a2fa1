#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "memory/AudioBuffer.h"

namespace Veradin {

// The sound level of every channel in the latest block mixed for the device,
// before any volume, mute or master volume applies: the root mean square of
// the block's samples (1.0 is a full-scale square wave).
//
// The audio playback thread measures; any thread reads. Published through
// relaxed atomics in storage fixed at construction: measuring takes no lock
// and allocates nothing, and a reader may see levels of two neighbouring
// blocks mixed, which a meter cannot tell apart.
class ChannelLevels {
public:
    static constexpr uint32_t kMaxChannels = 256;

    // Audio playback thread: measures frames [from, samples) of each of the
    // buffer's channels (up to 256). Nothing when from >= samples.
    void measure(const AudioBuffer& buffer, uint32_t from);
    // Any thread: copies the levels of up to `count` channels to `levels` and
    // returns how many it copied.
    uint32_t read(float* levels, uint32_t count) const;
    // No levels until the next measure (nothing is heard: paused, stopped,
    // sought, closed). Meant for control operations with the audio thread
    // parked.
    void clear();

private:
    static_assert(std::atomic<float>::is_always_lock_free, "levels are published lock-free");

    std::atomic<uint32_t> channels_{0};
    std::array<std::atomic<float>, kMaxChannels> levels_{};
};

} // namespace Veradin
