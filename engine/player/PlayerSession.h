#pragma once

#include <atomic>
#include <cstdint>

#include "memory/Allocator.h"
#include "platform/FileHandle.h"
#include "platform/PlaybackThread.h"
#include "player/AudioMixer.h"

namespace Veradin {

// One player instance: the pipeline of the open file, the state machine,
// the speed and the playback threads.
//
// Control operations (open, close, play, pause, stop, seek, setSpeed, start,
// shutdown) come from one control thread at a time; state(), speed() and
// position() may be read from any thread. Callbacks run synchronously on the
// thread that causes the change.
class PlayerSession {
public:
    enum State : int32_t { Closed = 0, Stopped = 1, Playing = 2, Paused = 3 };
    enum Speed : int32_t { Halfed = 0, Normal = 1, Doubled = 2 };

    struct Callback {
        void* context;
        void (*function)(void* context, int32_t value);
    };

    explicit PlayerSession(Allocator* allocator);
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Allocates the intermediary buffer and starts the playback threads,
    // parked. False (everything undone) on failure.
    bool start();
    // Closes the open file and stops the threads.
    void shutdown();

    // 0, or the result code of the failure.
    int32_t open(const char* path);
    void close();
    void play();
    void pause();
    void stop();
    void seek(int64_t nanoseconds);
    void setSpeed(int32_t speed);

    int32_t state() const { return state_.load(std::memory_order_acquire); }
    int32_t speed() const { return speed_.load(std::memory_order_acquire); }
    // Nanoseconds on the file's time line; -1 when closed.
    int64_t position() const;
    // The file's beginning and end in nanoseconds; -1 when unknown.
    int64_t beginning() const;
    int64_t duration() const;

    AudioMixer& mixer() { return mixer_; }

    void setStateCallback(Callback callback) { stateCallback_ = callback; }
    void setSpeedCallback(Callback callback) { speedCallback_ = callback; }

    static constexpr uint32_t kIntermediarySamples = 24576;

private:
    static void audioPlaybackLoop(void* context, PlaybackThread* thread);
    static void videoPlaybackLoop(void* context, PlaybackThread* thread);

    void changeState(int32_t state);
    void changeSpeed(int32_t speed);
    void parkThreads();

    Allocator* allocator_;
    AudioMixer mixer_;
    FileHandle file_;
    float* intermediary_ = nullptr;
    PlaybackThread audioThread_;
    PlaybackThread videoThread_;
    std::atomic<int32_t> state_{Closed};
    std::atomic<int32_t> speed_{Normal};
    Callback stateCallback_{};
    Callback speedCallback_{};
};

} // namespace Veradin
