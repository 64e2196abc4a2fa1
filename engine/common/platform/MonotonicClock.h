#pragma once

#include "memory/Rational.h"
#include "platform/Clock.h"

namespace Veradin {

// The platform's high-resolution counter rescaled to nanoseconds.
class MonotonicClock final : public Clock {
public:
    MonotonicClock();
    int64_t now() override;
    void sleep(int64_t milliseconds) override;

    // Seconds per count of a counter running at `frequency` counts per
    // second, as {m, d} with d below 2^31 - 1: m doubles and d halves until
    // d fits.
    static Rational timeBaseForFrequency(uint64_t frequency);

private:
    Rational timeBase_;
};

} // namespace Veradin
