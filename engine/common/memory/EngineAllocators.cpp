/*
 * Builds the engine's three allocators in static storage with placement new and tears them down
 * with explicit destructor calls. They form a chain: the heap, a ring that uses the heap as its
 * backing, and a lock wrapped around the ring. The getters hand out the heap and the locked ring.
 * A non-null heap is the sign that set-up has run.
 */
#include "memory/EngineAllocators.h"

#include <new>
#include <type_traits>

#include "memory/CircularBufferAllocator.h"
#include "memory/LockingAllocator.h"
#include "memory/MallocAllocator.h"

namespace Veradin {

namespace {

// Static storage: the allocators are built and torn down explicitly, not by
// the program's static initialisation.
std::aligned_storage_t<sizeof(MallocAllocator), alignof(MallocAllocator)> mallocStorage;
std::aligned_storage_t<sizeof(CircularBufferAllocator), alignof(CircularBufferAllocator)>
    ringStorage;
std::aligned_storage_t<sizeof(LockingAllocator), alignof(LockingAllocator)> lockingStorage;

MallocAllocator* heap = nullptr;
CircularBufferAllocator* ring = nullptr;
LockingAllocator* lockedRing = nullptr;

} // namespace

bool initializeAllocators(uint64_t ringSize) {
    // A second call keeps the allocators already built and ignores the new ringSize.
    if (heap != nullptr) {
        return true;
    }
    heap = new (&mallocStorage) MallocAllocator();
    ring = new (&ringStorage) CircularBufferAllocator(heap, ringSize);
    lockedRing = new (&lockingStorage) LockingAllocator(ring);
    return true;
}

void shutdownAllocators() {
    if (heap == nullptr) {
        return;
    }
    // The allocators are destroyed in the reverse order of construction, because each one refers
    // to the one built before it.
    lockedRing->~LockingAllocator();
    ring->~CircularBufferAllocator();
    heap->~MallocAllocator();
    lockedRing = nullptr;
    ring = nullptr;
    heap = nullptr;
}

Allocator* defaultAllocator() {
    return heap;
}

Allocator* sharedRingAllocator() {
    return lockedRing;
}

} // namespace Veradin
