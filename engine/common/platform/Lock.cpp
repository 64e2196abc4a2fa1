/*
 * Maps enter and leave onto a pthread mutex created with default attributes, which is not
 * recursive.
 */
#include "platform/Lock.h"

namespace Veradin {

Lock::Lock() {
    pthread_mutex_init(&mutex_, nullptr);
}

Lock::~Lock() {
    pthread_mutex_destroy(&mutex_);
}

void Lock::enter() {
    pthread_mutex_lock(&mutex_);
}

void Lock::leave() {
    pthread_mutex_unlock(&mutex_);
}

} // namespace Veradin
