#pragma once

#include <atomic>
#include <cstdint>

namespace Veradin {

// What the sound device has played, in decoded (media) frames.
//
// Each block handed to the device is recorded with the media frames it came
// from; time stretching and drift correction make the two lengths differ.
// From the frames still queued in the device the timeline finds the media
// frame last heard and publishes it, with the moment the device took it, so
// that any thread reads the position without touching the device.
//
// Until the device takes more than it was first given after a start, it may
// not have begun to play (a sound server can hold a new stream's first sound
// back by a second and more), so the frame heard stays where it started.
//
// The audio playback thread calls started, record, taken and update; the
// control thread calls configure, reset and update only while that thread is
// parked; heard may be called from any thread at any time. Nothing
// allocates.
class DeviceTimeline {
public:
    static constexpr uint32_t kBlocks = 64;

    struct Heard {
        // Media frame last heard.
        int64_t frame;
        // Monotonic nanoseconds when the device played it.
        int64_t time;
        // Media frames the device took then: the most that may have been
        // heard since `time` without a newer report.
        int64_t step;
    };

    // A device just opened, whose buffer holds `whole` frames and which
    // states `latency` frames between a sample written into the full buffer
    // and that sample being heard.
    void configure(uint32_t whole, uint32_t latency);
    // Forgets every block; `mediaFrame` counts as heard. The device plays
    // `rate` frames a second.
    void reset(int64_t mediaFrame, uint32_t rate);
    // The device was started at monotonic time `now`.
    void started(int64_t now);
    // The next block: `mediaLength` media frames from `mediaStart` become
    // `deviceLength` device frames (0 for a block that is not played).
    void record(int64_t mediaStart, uint32_t mediaLength, uint32_t deviceLength);
    // `frames` more device frames were handed to the device.
    void taken(uint32_t frames);
    // The device still holds `queued` frames at monotonic time `now`.
    void update(int64_t queued, int64_t now);

    // The last published point (consistent as a whole).
    Heard heard() const;
    // Media frames handed to the device in all, heard or not.
    int64_t mediaTaken() const;

private:
    struct Block {
        int64_t deviceEnd;
        uint32_t deviceLength;
        int64_t mediaStart;
        uint32_t mediaLength;
    };

    int64_t mediaAt(int64_t deviceFrame) const;
    void publish(int64_t frame, int64_t time, int64_t step);
    // The device frames played when `played` have left the queue it shows,
    // on the first sign of playing since the start at `now`.
    int64_t playedBehindTheQueue(int64_t played, int64_t now);

    Block blocks_[kBlocks] = {};
    uint32_t first_ = 0;
    uint32_t count_ = 0;
    int64_t deviceTaken_ = 0;
    uint32_t rate_ = 1;
    // When each of the last reports' played frame started, had the device
    // played at its rate since a common origin: the report noticed soonest
    // after its step has the least, which dates the steps.
    static constexpr uint32_t kOrigins = 8;
    int64_t origins_[kOrigins] = {};
    uint32_t originCount_ = 0;
    int64_t lastPlayed_ = 0;
    int64_t deviceRecorded_ = 0;
    int64_t resetFrame_ = 0;
    // Frames some devices hold beyond the queue they show (the buffer less
    // their stated latency), counted once playing shows that they do.
    int64_t hidden_ = 0;
    int64_t hiddenAtMost_ = 0;
    // The device showed its whole queue once: it hides nothing.
    bool queueShown_ = false;
    int64_t startTime_ = 0;
    bool playing_ = false;

    // Sequence lock: odd while the writer stores the three values.
    std::atomic<uint32_t> sequence_{0};
    std::atomic<int64_t> frame_{0};
    std::atomic<int64_t> time_{0};
    std::atomic<int64_t> step_{0};
};

} // namespace Veradin
