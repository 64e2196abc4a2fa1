#pragma once

// What a paced sink (with-pulseaudio.sh, with-pipewire.sh) played, recorded
// from its monitor, and where that sound lies in a reference decoding.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace MonitorSound {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;

// Mono 32-bit floats from a raw file; empty when it cannot be read.
std::vector<float> readSamples(const std::string& path);

// Records the sink "paced"'s monitor as 48 kHz mono floats into a file, with
// a silent stream playing to the sink so that the recording runs on while
// the player is silent: one recorded sample per sample of the sink's time.
// The recorder asks for `latencyMilliseconds`; a small value makes the sink
// itself run at that latency, a large one (2,000) leaves the sink as a
// desktop where nothing asks for low latency has it.
class MonitorRecording {
public:
    MonitorRecording(const std::string& path, int latencyMilliseconds);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool started() const { return recorder_ > 0 && silence_ > 0; }
    // Waits (bounded) until the recording runs, so that it misses nothing.
    bool running() const;
    // Waits (bounded) until the recording holds what the sink played up to
    // now (the recorder hands it over a latency at a time), stops it and
    // returns it.
    std::vector<float> finish();

private:
    void stop();

    std::string path_;
    int latency_;
    pid_t recorder_ = 0;
    pid_t silence_ = 0;
    Clock::time_point start_;
};

// A stretch of sound between silences of at least 2 ms, in samples.
struct Segment {
    size_t begin;
    size_t end;
};

std::vector<Segment> soundSegments(const std::vector<float>& sound);

// Where `count` samples from `from` in `sound` lie in `reference`, searched
// within `window` samples of `expected`: the offset of the best match and the
// share of the sound's power that the reference there, at any gain, leaves
// unexplained (about 1e-9 for the same samples through a 16-bit sink, up to
// 0.1 through PulseAudio's resampling to 44.1 kHz and back, about 1 for
// unrelated noise).
std::pair<size_t, double> locate(const std::vector<float>& sound, size_t from, size_t count,
                                 const std::vector<float>& reference, double expected,
                                 double window);

// A match error below this is the same sound.
constexpr double kSameSound = 0.25;

} // namespace MonitorSound
