#pragma once

#include <cstdint>

namespace Veradin {

// Monotonic time source of the engine. Components that time anything take a
// Clock so tests can drive time by hand; the engine uses systemClock().
// Thread-safe: any thread may call both operations at any time.
class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds since an arbitrary fixed point; never decreases.
    virtual int64_t now() = 0;
    // Blocks the calling thread for about `milliseconds` (0 or less: returns).
    virtual void sleep(int64_t milliseconds) = 0;
};

// The monotonic clock of the platform; lives as long as the program.
Clock& systemClock();

} // namespace Veradin
