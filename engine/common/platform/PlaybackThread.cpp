#include "platform/PlaybackThread.h"

#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/LockGuard.h"

namespace Veradin {

namespace {

// Nice values standing in for the priorities lowest .. time critical. Raising
// priority needs privileges most users lack, so failures are ignored.
constexpr int kNiceByPriority[] = {4, 2, 0, -2, -10};

void applyPriority(uint32_t priority) {
    if (priority >= sizeof(kNiceByPriority) / sizeof(kNiceByPriority[0]) ||
        kNiceByPriority[priority] == 0) {
        return;
    }
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, tid, kNiceByPriority[priority]);
}

} // namespace

PlaybackThread::~PlaybackThread() {
    stop();
}

bool PlaybackThread::start(Function function, void* context, const char* name, uint32_t priority) {
    if (started_) {
        return false;
    }
    const char* source = name != nullptr ? name : "Veradin-Player";
    std::strncpy(name_, source, kNameCapacity - 1);
    name_[kNameCapacity - 1] = '\0';
    function_ = function;
    context_ = context;
    priority_ = priority;
    {
        LockGuard guard(lock_);
        parked_ = true;
        parkRequested_ = false;
        exited_ = false;
    }
    running_.store(true, std::memory_order_release);
    if (pthread_create(&handle_, nullptr, &PlaybackThread::trampoline, this) != 0) {
        running_.store(false, std::memory_order_release);
        return false;
    }
    pthread_setname_np(handle_, name_);
    started_ = true;
    return true;
}

void* PlaybackThread::trampoline(void* self) {
    auto* thread = static_cast<PlaybackThread*>(self);
    applyPriority(thread->priority_);
    thread->function_(thread->context_, thread);
    LockGuard guard(thread->lock_);
    thread->exited_ = true;
    thread->condition_.wakeAll();
    return nullptr;
}

void PlaybackThread::stop() {
    {
        LockGuard guard(lock_);
        running_.store(false, std::memory_order_release);
        condition_.wakeAll();
    }
    join();
}

void PlaybackThread::join() {
    if (!started_) {
        return;
    }
    pthread_join(handle_, nullptr);
    handle_ = pthread_t{};
    started_ = false;
}

void PlaybackThread::park() {
    LockGuard guard(lock_);
    if (parked_) {
        return;
    }
    parkRequested_ = true;
    // A thread that has left its loop will never park: do not wait for it.
    while (!parked_ && !exited_) {
        condition_.wait(lock_);
    }
}

void PlaybackThread::resume() {
    LockGuard guard(lock_);
    if (!parked_) {
        return;
    }
    parked_ = false;
    parkRequested_ = false;
    // Broadcast: the controller and the thread share this condition, and
    // glibc's signal can lose a wake-up between such waiters (glibc bug
    // 25847), which left a control call waiting for a parked thread forever.
    condition_.wakeAll();
}

bool PlaybackThread::checkpoint() {
    LockGuard guard(lock_);
    if (parkRequested_) {
        parked_ = true;
        parkRequested_ = false;
        condition_.wakeAll();
    }
    while (running() && parked_) {
        condition_.wait(lock_);
    }
    return running();
}

void PlaybackThread::parkSelf() {
    LockGuard guard(lock_);
    parked_ = true;
    // A controller may be waiting in park() already.
    condition_.wakeAll();
}

} // namespace Veradin
