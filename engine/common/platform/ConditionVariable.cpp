#include "platform/ConditionVariable.h"

#include "platform/Lock.h"

namespace Veradin {

ConditionVariable::ConditionVariable() {
    pthread_cond_init(&condition_, nullptr);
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

} // namespace Veradin
