/*
 * Wraps a pthread condition variable that is bound to the monotonic clock. Its waits use the mutex
 * inside the caller's Lock.
 */
#include "platform/ConditionVariable.h"

#include <ctime>

#include "platform/Lock.h"

namespace Veradin {

ConditionVariable::ConditionVariable() {
    // Timed waits count on the monotonic clock, so that setting the system
    // time neither stretches nor cuts them.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition_, &attributes);
    pthread_condattr_destroy(&attributes);
}

ConditionVariable::~ConditionVariable() {
    pthread_cond_destroy(&condition_);
}

void ConditionVariable::wakeOne() {
    pthread_cond_signal(&condition_);
}

void ConditionVariable::wakeAll() {
    pthread_cond_broadcast(&condition_);
}

void ConditionVariable::wait(Lock& lock) {
    pthread_cond_wait(&condition_, &lock.mutex_);
}

bool ConditionVariable::waitFor(Lock& lock, int64_t milliseconds) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The absolute deadline is now plus the delay, clamped at 0, with the nanoseconds carried into
    // seconds. For example, tv_nsec 900000000 plus 250 ms gives 1150000000, so tv_sec gains 1 and
    // tv_nsec becomes 150000000.
    const int64_t nanoseconds =
        deadline.tv_nsec + (milliseconds > 0 ? milliseconds : 0) % 1000 * 1000000;
    deadline.tv_sec += (milliseconds > 0 ? milliseconds : 0) / 1000 + nanoseconds / 1000000000;
    deadline.tv_nsec = nanoseconds % 1000000000;
    // Any nonzero result, whether the timeout or an error, yields false. A wake-up before the
    // deadline, spurious or not, yields true.
    return pthread_cond_timedwait(&condition_, &lock.mutex_, &deadline) == 0;
}

} // namespace Veradin
