#pragma once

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

private:
    pthread_cond_t condition_;
};

} // namespace Veradin
