/*
 * Declares the mutex wrapper. ConditionVariable is a friend so its waits can pass the raw mutex to
 * the pthread calls.
 */
#pragma once

#include <pthread.h>

namespace Veradin {

class ConditionVariable;

// A non-recursive critical section.
class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void enter();
    void leave();

private:
    friend class ConditionVariable;
    pthread_mutex_t mutex_;
};

} // namespace Veradin
