/*
 * A flag guarded by a mutex: signal sets it and wakes every waiter, and the predicate in waitFor
 * also catches a signal given before the wait began.
 */
#include "Completion.h"

#include <chrono>

void Completion::signal() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    changed_.notify_all();
}

bool Completion::waitFor(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return signalled_; });
}
