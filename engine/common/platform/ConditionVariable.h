#pragma once

#include <cstdint>
#include <pthread.h>

namespace Veradin {

class Lock;

// A condition variable used with a Lock held by the waiter.
class ConditionVariable {
public:
    ConditionVariable();
    ~ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void wakeOne();
    void wakeAll();
    // Releases the lock while waiting; returns with it held. Callers loop on
    // their predicate: wake-ups may be spurious.
    void wait(Lock& lock);
    // The same, giving up after about `milliseconds` (measured on the
    // monotonic clock); false when the time ran out.
    bool waitFor(Lock& lock, int64_t milliseconds);

private:
    pthread_cond_t condition_;
};

} // namespace Veradin
