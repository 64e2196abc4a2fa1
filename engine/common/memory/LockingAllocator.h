#pragma once

#include "memory/Allocator.h"
#include "platform/Lock.h"

namespace Veradin {

// Makes an allocator thread-safe by holding a lock around each operation.
// The inner allocator is not owned. Lock order: a leaf lock.
class LockingAllocator final : public Allocator {
public:
    explicit LockingAllocator(Allocator* inner) : inner_(inner) {}
    void* allocate(uint64_t size, uint64_t alignment) override;
    void deallocate(void* pointer) override;

private:
    Lock lock_;
    Allocator* inner_;
};

} // namespace Veradin
