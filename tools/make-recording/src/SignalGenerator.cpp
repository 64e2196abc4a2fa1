/*
 * Produces the position-coded test tones. channelFrequency and markerFrequency fix the pitches,
 * and sample computes one channel's value at an absolute sample position. generate fills
 * interleaved blocks and advances its own position, so successive calls continue the signal.
 */
#include "SignalGenerator.h"

#include <cmath>

namespace MakeRecording {

double SignalGenerator::channelFrequency(uint32_t channel) {
    return 300.0 + 100.0 * (channel % 30);
}

double SignalGenerator::markerFrequency(int64_t second) {
    // The double modulo keeps negative seconds in the range 0 to 9: second -3 gives 7, which means
    // 1050 Hz.
    return 350.0 + 100.0 * static_cast<double>(((second % 10) + 10) % 10);
}

SignalGenerator::SignalGenerator(uint32_t rate, uint32_t channels, int64_t startSample,
                                 double turns)
    : rate_(rate), channels_(channels), position_(startSample), turns_(turns) {}

float SignalGenerator::sample(uint32_t channel, int64_t position) const {
    // Channels are muted outside their turn. With turns of 5 s at 16000 Hz, sample 200000 lies in
    // turn 2, so of three channels only channel 2 sounds. Negative positions skip this rule and
    // sound on every channel.
    if (turns_ > 0.0 && position >= 0) {
        const auto turn = static_cast<int64_t>(static_cast<double>(position) / (turns_ * rate_));
        if (static_cast<uint32_t>(turn % channels_) != channel)
            return 0.0f;
    }
    // This is floor division for negative positions: sample -1 at 16000 Hz falls in second -1 with
    // inSecond 15999.
    const int64_t second = position >= 0 ? position / rate_ : (position - rate_ + 1) / rate_;
    const int64_t inSecond = position - second * rate_;
    const bool marker = inSecond < static_cast<int64_t>(kMarkerSeconds * rate_);
    const double f = marker ? markerFrequency(second) : channelFrequency(channel);
    // The phase restarts every second so that long positions keep full float precision.
    const double t = static_cast<double>(inSecond) / rate_;
    return static_cast<float>(kAmplitude * std::sin(2.0 * M_PI * f * t));
}

void SignalGenerator::generate(float* interleaved, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        for (uint32_t k = 0; k < channels_; ++k)
            interleaved[i * channels_ + k] = sample(k, position_ + i);
    }
    position_ += count;
}

} // namespace MakeRecording
