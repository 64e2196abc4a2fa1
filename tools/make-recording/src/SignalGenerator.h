#pragma once

#include <cstdint>
#include <vector>

namespace MakeRecording {

// The test content of every audio stream: channel k carries its own steady tone, and the first
// 100 ms of every whole second s of the file's time line carry a marker tone on all channels whose
// frequency tells s modulo 10, so that a position can be read back from decoded sound.
class SignalGenerator {
public:
    static constexpr double kAmplitude = 0.3;
    static constexpr double kMarkerSeconds = 0.1;

    // 300 Hz + 100 Hz x (k mod 30): inside the pass band of narrowband Speex.
    static double channelFrequency(uint32_t channel);
    // 350 Hz + 100 Hz x (s mod 10): halfway between two channel tones.
    static double markerFrequency(int64_t second);

    // With `turns` above 0 the channels take turns of that many seconds, from
    // channel 0 at time 0; only the speaking channel sounds.
    SignalGenerator(uint32_t rate, uint32_t channels, int64_t startSample, double turns = 0.0);

    // Fills `count` interleaved samples per channel that follow the ones generated before.
    void generate(float* interleaved, uint32_t count);
    // One channel's sample at the given stream sample position.
    float sample(uint32_t channel, int64_t position) const;

    int64_t position() const { return position_; }

private:
    uint32_t rate_;
    uint32_t channels_;
    int64_t position_;
    double turns_;
};

} // namespace MakeRecording
