#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "decoder/streams/AudioDecoderStream.h"
#include "decoder/streams/VideoDecoderStream.h"
#include "demuxers/DataReader.h"
#include "input/FileInputStream.h"
#include "memory/Allocator.h"
#include "memory/AudioBufferCache.h"
#include "memory/FrameCache.h"
#include "memory/Rational.h"
#include "output/AudioOutput.h"
#include "output/TimeStretcher.h"
#include "output/VideoOutput.h"
#include "platform/Clock.h"
#include "platform/FileHandle.h"
#include "platform/PlaybackThread.h"
#include "player/AudioMixer.h"
#include "player/DeviceTimeline.h"
#include "player/SampleRing.h"

namespace Veradin {

// One player instance: the pipeline of the open file, the state machine,
// the speed, the clocks and the two playback threads.
//
// Control operations (start, shutdown, open, close, play, pause, stop,
// seek, setSpeed) come from one control thread at a time; each parks both
// playback threads (audio first) before it touches the pipeline, so the
// timing members are written while no playback thread runs. The one
// exception is the end of the file, handled on the playback thread that met
// it after it parked the other one. state(), speed(), position(),
// beginning() and duration() may be read from any thread. Callbacks run
// synchronously on the thread that causes the change and must not call a
// control operation.
class PlayerSession {
public:
    enum State : int32_t { Closed = 0, Stopped = 1, Playing = 2, Paused = 3 };
    enum Speed : int32_t { Halfed = 0, Normal = 1, Doubled = 2 };
    enum ClockMode : int32_t { WallClock = 0, AudioClock = 1, VideoClock = 2 };

    struct Callback {
        void* context;
        void (*function)(void* context, int32_t value);
    };

    static constexpr uint32_t kIntermediarySamples = 24576;
    static constexpr uint32_t kFramesPerBuffer = 4096;

    // The outputs are not owned and must outlive the session. Without a
    // video output the session plays sound only: a file's video stream is
    // not read, and with the audio output open the session runs on the audio
    // clock, paced by the output alone.
    PlayerSession(Allocator* allocator, AudioOutput* audioOutput, VideoOutput* videoOutput,
                  Clock& clock = systemClock());
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Allocates the intermediary buffer and starts the data reader's and the
    // playback threads, all parked. False (everything undone) on failure.
    bool start();
    // Closes the open file and stops every thread.
    void shutdown();

    // 0, or -10 (file or format), -7 (channels) or -12 (picture refused).
    int32_t open(const char* path);
    void close();
    void play();
    void pause();
    void stop();
    // Plays from `nanoseconds`: decodes from the seek point found at or
    // before it and drops the sound and pictures before it. Returns the
    // time playing starts at (the later of the two); -1 when not playing or
    // paused, or when the seek failed (the session is then stopped, or
    // closed). With `keepPaused` a paused session stays paused at that time,
    // without a sound, and plays from it on the next play.
    int64_t seek(int64_t nanoseconds, bool keepPaused = false);
    void setSpeed(int32_t speed);

    int32_t state() const { return state_.load(std::memory_order_acquire); }
    int32_t speed() const { return speed_.load(std::memory_order_acquire); }
    int32_t clockMode() const { return clockMode_.load(std::memory_order_acquire); }
    // Nanoseconds on the file's time line; -1 when closed.
    int64_t position() const;
    // The file's beginning and end in nanoseconds; -1 when unknown or closed.
    int64_t beginning() const { return beginning_.load(std::memory_order_acquire); }
    int64_t duration() const { return duration_.load(std::memory_order_acquire); }

    AudioMixer& mixer() { return mixer_; }
    // Control thread: why the last open failed, where the cause is known.
    const Refusal& refusal() const { return dataReader_.refusal(); }

    void setStateCallback(Callback callback) { stateCallback_ = callback; }
    void setSpeedCallback(Callback callback) { speedCallback_ = callback; }

private:
    static void audioThreadBody(void* context, PlaybackThread* thread);
    static void videoThreadBody(void* context, PlaybackThread* thread);
    void audioPass(PlaybackThread* thread);
    // Hands the device what it takes of the pending block without blocking.
    void writePending();
    // Starts the device before the block of `mediaFrame` is written.
    void startDevice(int64_t mediaFrame);
    // After the last block: waits for the device to play what it holds,
    // then runs the end of the file.
    void drain(PlaybackThread* thread);
    // Publishes what the device has played; the caller is the only thread
    // talking to the device.
    void updateTimeline();
    // With the audio thread parked: silences the device at once and makes
    // the first sample not heard the next one to play. Returns the media
    // frame last heard (relative to the base position).
    int64_t silenceDevice();
    // Forgets the sound in flight (seek, stop, end of file).
    void resetAudio();
    // How many of a buffer's `frames`, ending at `end` (ns), lie before
    // `before` (none when it is negative).
    uint32_t framesBefore(int64_t before, int64_t end, uint32_t frames) const;
    void videoPass(PlaybackThread* thread);
    // The next picture to wait for, or null when there is none (the first
    // after a reset is presented at once, late ones are dropped, the end of
    // a file without sound is handled).
    Frame* nextPicture(PlaybackThread* thread, int64_t& t);
    // Gives a picture still waiting for its time back (threads parked).
    void releaseHeldPicture();
    void endOfFile();
    // Blanks the picture of a session that shows one.
    void clearPicture();

    void changeState(int32_t state);
    void changeSpeed(int32_t speed);
    // A fresh stretcher at the current speed, so that no old sound leaks
    // into the next block.
    void renewStretcher();
    // Replaces the stretcher by one for `speed` (none at normal speed);
    // false, with none, when it cannot be built.
    bool buildStretcher(int32_t speed);
    void parkThreads();
    void resumeThreads();
    void resetTiming(int64_t base);
    void closePipeline();

    // Real time to media time at the current speed, and back.
    int64_t speedScaled(int64_t interval) const;
    int64_t mediaToWall(int64_t interval) const;
    int64_t wallElapsed() const;
    int64_t audioClockElapsed() const;
    int64_t elapsed() const;
    int64_t samplesToNanoseconds(int64_t samples) const;

    Allocator* allocator_;
    AudioOutput* audioOutput_;
    VideoOutput* videoOutput_;
    Clock& clock_;
    AudioMixer mixer_;
    FileHandle file_;
    FileInputStream input_;
    AudioBufferCache audioCache_;
    FrameCache frameCache_;
    AudioDecoderStream audioStream_;
    VideoDecoderStream videoStream_;
    DataReader dataReader_;
    TimeStretcher* stretcher_ = nullptr;
    float* intermediary_ = nullptr;
    Rational audioTimeBase_{1, 1};

    // Mixed sound by media frame since the base position, and the next
    // frame to stretch and play.
    SampleRing ring_;
    int64_t nextFrame_ = 0;
    // Part of the current block the device has not taken yet.
    const float* pending_ = nullptr;
    uint32_t pendingCount_ = 0;
    bool draining_ = false;
    // Where the sound ends in the ring when its last block was padded with
    // silence for the stretcher; -1 otherwise.
    int64_t soundEnd_ = -1;
    // Whether the device runs: the audio thread starts it, every control
    // operation stops it.
    bool deviceStarted_ = false;
    // The next start continues sound that was cut off (pause, speed change).
    bool resuming_ = false;
    int64_t drainStart_ = 0;
    DeviceTimeline timeline_;
    // After a seek: the file time before which decoded sound and pictures
    // are dropped; -1 otherwise. Written by control operations while the
    // threads are parked, then by the thread each belongs to.
    int64_t audioBefore_ = -1;
    int64_t videoBefore_ = -1;
    int64_t driftAverage_ = 0;
    uint32_t driftCount_ = 0;
    std::atomic<uint32_t> deviceSpaceAtOpen_{0};
    bool audioOutputOpen_ = false;
    bool hasAudio_ = false;
    bool hasVideo_ = false;

    // Video timing, relative to the base position except the wall time.
    std::atomic<int64_t> lastVideoTime_{0};
    std::atomic<int64_t> lastVideoWallTime_{0};
    int64_t previousVideoTime_ = 0;
    int64_t lastFrameDuration_ = 0;
    bool firstPictureShown_ = false;
    // A picture whose time had not come when the video thread last looked
    // at its handshake, and that time.
    Frame* heldPicture_ = nullptr;
    int64_t heldTime_ = 0;

    PlaybackThread audioThread_;
    PlaybackThread videoThread_;

    // The sound heard as last reported (relative to the base position): a
    // later report may date the sound a little earlier, and the position
    // waits for it rather than going back. The lock keeps a reader that
    // computed from the timeline before a reset from raising the floor after
    // it; it is taken alone, never with another.
    mutable std::mutex shownLock_;
    mutable int64_t shownHeard_ = 0;
    std::atomic<int64_t> basePosition_{0};
    std::atomic<int64_t> playStart_{0};
    std::atomic<int64_t> accumulated_{0};
    std::atomic<int64_t> beginning_{-1};
    std::atomic<int64_t> duration_{-1};
    std::atomic<int32_t> state_{Closed};
    std::atomic<int32_t> speed_{Normal};
    std::atomic<int32_t> clockMode_{WallClock};
    Callback stateCallback_{};
    Callback speedCallback_{};
};

} // namespace Veradin
