/*
 * Measures the root mean square of each channel over frames [from, samples) and publishes it; read
 * copies up to the published channel count, and clear zeroes the count and every level.
 */
#include "player/ChannelLevels.h"

#include <cmath>

namespace Veradin {

void ChannelLevels::measure(const AudioBuffer& buffer, uint32_t from) {
    const uint32_t n = buffer.samples();
    if (from >= n) {
        return;
    }
    // Capped at 256, so read never indexes past levels_; extra channels go unmeasured.
    const uint32_t channels = buffer.channels() < kMaxChannels ? buffer.channels() : kMaxChannels;
    for (uint32_t i = 0; i < channels; ++i) {
        const float* samples = buffer.channel(i);
        // Summed in double: 4,096 squares in single precision lose the
        // quiet tail of a block.
        double sum = 0.0;
        for (uint32_t k = from; k < n; ++k) {
            sum += static_cast<double>(samples[k]) * samples[k];
        }
        // The early return keeps n - from at least 1, so there is no division by zero; four
        // samples of 0.5 give sqrt(1.0 / 4) = 0.5.
        levels_[i].store(static_cast<float>(std::sqrt(sum / (n - from))),
                         std::memory_order_relaxed);
    }
    channels_.store(channels, std::memory_order_relaxed);
}

uint32_t ChannelLevels::read(float* levels, uint32_t count) const {
    const uint32_t channels = channels_.load(std::memory_order_relaxed);
    // The smaller of count and the published count; a count of 0 copies nothing.
    const uint32_t copied = count < channels ? count : channels;
    for (uint32_t i = 0; i < copied; ++i) {
        levels[i] = levels_[i].load(std::memory_order_relaxed);
    }
    return copied;
}

void ChannelLevels::clear() {
    channels_.store(0, std::memory_order_relaxed);
    for (auto& level : levels_) {
        level.store(0.0f, std::memory_order_relaxed);
    }
}

} // namespace Veradin
