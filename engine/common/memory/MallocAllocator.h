#pragma once

#include "memory/Allocator.h"

namespace Veradin {

// The platform heap; thread-safe.
class MallocAllocator final : public Allocator {
public:
    void* allocate(uint64_t size, uint64_t alignment) override;
    void deallocate(void* pointer) override;
};

} // namespace Veradin
