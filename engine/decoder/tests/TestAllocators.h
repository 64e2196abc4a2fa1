#pragma once

#include <cstdint>

#include "memory/MallocAllocator.h"

namespace VeradinTest {

// Gives memory for the first `budget` requests and refuses the rest; counts
// live blocks so that leaks show.
class FailingAllocator final : public Veradin::Allocator {
public:
    explicit FailingAllocator(int budget) : budget_(budget) {}
    void* allocate(uint64_t size, uint64_t alignment) override {
        if (budget_ == 0) {
            return nullptr;
        }
        --budget_;
        ++live_;
        return heap_.allocate(size, alignment);
    }
    void deallocate(void* pointer) override {
        if (pointer != nullptr) {
            --live_;
        }
        heap_.deallocate(pointer);
    }
    int live() const { return live_; }

private:
    Veradin::MallocAllocator heap_;
    int budget_;
    int live_ = 0;
};

} // namespace VeradinTest
