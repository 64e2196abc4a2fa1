/*
 * Keeps live handles in a singly linked list that runs through each handle's nextLive field,
 * guarded by one lock. add pushes at the head. remove and find walk the list, so each costs one
 * step per live handle.
 */
#include "HandleRegistry.h"

#include "PlayerHandle.h"
#include "platform/Lock.h"
#include "platform/LockGuard.h"

namespace Veradin {

namespace {

// A function-local static, so the lock is built on first use whatever order globals are set up in.
Lock& registryLock() {
    static Lock lock;
    return lock;
}

// Live handles linked through their own members: nothing is allocated.
PlayerHandle* first = nullptr;

} // namespace

void HandleRegistry::add(PlayerHandle* handle) {
    LockGuard guard(registryLock());
    handle->nextLive = first;
    first = handle;
}

void HandleRegistry::remove(PlayerHandle* handle) {
    LockGuard guard(registryLock());
    // Walking the links themselves lets the head and inner nodes be unlinked the same way. A
    // handle not in the list is ignored.
    for (PlayerHandle** link = &first; *link != nullptr; link = &(*link)->nextLive) {
        if (*link == handle) {
            *link = handle->nextLive;
            handle->nextLive = nullptr;
            return;
        }
    }
}

PlayerHandle* HandleRegistry::find(const void* address) {
    LockGuard guard(registryLock());
    for (PlayerHandle* handle = first; handle != nullptr; handle = handle->nextLive) {
        if (handle == address) {
            return handle;
        }
    }
    return nullptr;
}

} // namespace Veradin
