/*
 * Serves requests from posix_memalign and frees them with free.
 */
#include "memory/MallocAllocator.h"

#include <cstdlib>

namespace Veradin {

void* MallocAllocator::allocate(uint64_t size, uint64_t alignment) {
    // posix_memalign rejects alignments below the pointer size. A size of 0 is requested as 1
    // byte.
    if (alignment < sizeof(void*)) {
        alignment = sizeof(void*);
    }
    void* pointer = nullptr;
    if (posix_memalign(&pointer, alignment, size == 0 ? 1 : size) != 0) {
        return nullptr;
    }
    return pointer;
}

void MallocAllocator::deallocate(void* pointer) {
    std::free(pointer);
}

} // namespace Veradin
