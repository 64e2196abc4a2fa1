#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "platform/ConditionVariable.h"
#include "platform/Lock.h"

namespace Veradin {

// A named engine thread with a pause handshake.
//
// The owner starts and stops the thread from one control thread. While it
// runs, control operations park() and resume() it; the thread body calls
// checkpoint() at the top of every pass and leaves its loop when that returns
// false. The thread starts parked and stays so until the first resume().
//
// Lock order: the thread's lock is a leaf; nothing else is taken under it.
class PlaybackThread {
public:
    using Function = void (*)(void* context, PlaybackThread* thread);

    enum Priority : uint32_t { Lowest, BelowNormal, Normal, AboveNormal, TimeCritical };

    static constexpr uint32_t kNameCapacity = 16;

    PlaybackThread() = default;
    ~PlaybackThread();
    PlaybackThread(const PlaybackThread&) = delete;
    PlaybackThread& operator=(const PlaybackThread&) = delete;

    // Starts the thread running function(context, this). The name (default
    // "Veradin-Player") is cut to 15 characters and shown by the system.
    // False when already started or when no thread can be created.
    bool start(Function function, void* context, const char* name, uint32_t priority);
    // Clears the running flag, wakes a parked thread and joins it.
    void stop();
    // Waits for the thread to end; nothing when it was not started.
    void join();

    bool running() const { return running_.load(std::memory_order_acquire); }
    bool started() const { return started_; }
    const char* name() const { return name_; }

    // Control side: returns once the thread is parked (or has ended).
    void park();
    // Control side: lets a parked thread run again.
    void resume();
    // Thread side, at the top of every pass: parks when asked and waits while
    // parked; returns whether the thread should keep running.
    bool checkpoint();
    // Thread side: parks without a request, so the next checkpoint blocks.
    void parkSelf();

private:
    static void* trampoline(void* self);

    pthread_t handle_{};
    bool started_ = false;
    std::atomic<bool> running_{false};
    bool exited_ = false;
    Function function_ = nullptr;
    void* context_ = nullptr;
    char name_[kNameCapacity] = {};
    Lock lock_;
    ConditionVariable condition_;
    bool parked_ = true;
    bool parkRequested_ = false;
    uint32_t priority_ = Normal;
};

} // namespace Veradin
