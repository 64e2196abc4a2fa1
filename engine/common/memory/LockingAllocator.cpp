/*
 * Forwards each allocate and deallocate to the inner allocator while holding one lock, so calls
 * from different threads run one at a time.
 */
#include "memory/LockingAllocator.h"

#include "platform/LockGuard.h"

namespace Veradin {

void* LockingAllocator::allocate(uint64_t size, uint64_t alignment) {
    LockGuard guard(lock_);
    return inner_->allocate(size, alignment);
}

void LockingAllocator::deallocate(void* pointer) {
    LockGuard guard(lock_);
    inner_->deallocate(pointer);
}

} // namespace Veradin
