/*
 * Reads CLOCK_MONOTONIC as a nanosecond count and rescales it through a time base derived from the
 * counter frequency. With a frequency of 10^9 the base is {1, 1000000000}, so the rescale leaves
 * the value unchanged.
 */
#include "platform/MonotonicClock.h"

#include <cerrno>
#include <ctime>

namespace Veradin {

namespace {
// The POSIX monotonic clock counts nanoseconds.
constexpr uint64_t kCounterFrequency = 1000000000u;
} // namespace

MonotonicClock::MonotonicClock() : timeBase_(timeBaseForFrequency(kCounterFrequency)) {}

Rational MonotonicClock::timeBaseForFrequency(uint64_t frequency) {
    uint64_t m = 1;
    uint64_t d = frequency;
    // For a frequency of 3000000000, one pass gives {2, 1500000000}. Each halving drops the low
    // bit of d.
    while (d >= 2147483647u) {
        m <<= 1;
        d >>= 1;
    }
    return Rational{static_cast<int32_t>(m), static_cast<int32_t>(d)};
}

int64_t MonotonicClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t counter = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return rescale(counter, timeBase_, kNanoseconds);
}

void MonotonicClock::sleep(int64_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    timespec request{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>((milliseconds % 1000) * 1000000)};
    timespec remaining{};
    // A signal can end nanosleep early. Sleeping again for the remainder keeps the total delay.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

Clock& systemClock() {
    // The clock is built on first use, and C++ makes that initialisation thread-safe.
    static MonotonicClock clock;
    return clock;
}

} // namespace Veradin
