#pragma once

#include <cstdint>
#include <new>
#include <utility>

namespace Veradin {

// A source of memory. Whoever allocates a block gives it back to the same
// allocator. Thread safety is stated by each implementation.
class Allocator {
public:
    virtual ~Allocator() = default;
    // `alignment` is a power of two. Null when no memory is available.
    virtual void* allocate(uint64_t size, uint64_t alignment) = 0;
    // Releases a block from allocate(); a null pointer does nothing.
    virtual void deallocate(void* pointer) = 0;
};

// Constructs a T in memory from `allocator`; null when there is none.
template <class T, class... Args> T* createObject(Allocator& allocator, Args&&... args) {
    void* memory = allocator.allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T));
    if (memory == nullptr) {
        return nullptr;
    }
    return new (memory) T(std::forward<Args>(args)...);
}

// Destroys an object made by createObject with the same allocator.
template <class T> void destroyObject(Allocator& allocator, T* object) {
    if (object != nullptr) {
        object->~T();
        allocator.deallocate(object);
    }
}

} // namespace Veradin
