#pragma once

#include <cstdint>

#include "memory/Allocator.h"

namespace Veradin {

// The engine-wide allocators, alive from initializeAllocators() to
// shutdownAllocators(); both getters return null outside that span.
// Set-up and tear-down run only while no other engine call runs.

// The shared ring's size in the player library and the tools.
constexpr uint64_t kSharedRingSize = 4194304;

// Builds the default heap allocator and the shared ring of `ringSize` bytes
// behind a lock.
bool initializeAllocators(uint64_t ringSize);
void shutdownAllocators();

// The platform heap; thread-safe.
Allocator* defaultAllocator();
// The shared ring for short-lived buffers, freed in allocation order;
// thread-safe.
Allocator* sharedRingAllocator();

} // namespace Veradin
