/*
 * Rescales by computing value * p / q, where p = from.num * to.den and q = from.den * to.num. It
 * picks the cheapest arithmetic that cannot overflow.
 */
#include "memory/Rational.h"

#include <limits>

namespace Veradin {

namespace {

constexpr uint64_t kInt32Max = 2147483647u;

// Clamps to INT64_MAX so the result, and its negation, fit in int64_t.
uint64_t saturate(unsigned __int128 v) {
    constexpr uint64_t max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return v > max ? max : static_cast<uint64_t>(v);
}

// Rounds (value * p) / q to nearest, halves up; value, p and q are non-negative.
uint64_t scaleUnsigned(uint64_t value, uint64_t p, uint64_t q) {
    // When both factors and value are below 2^31, value * p stays under 2^62. For example, 48000
    // samples at {1, 48000} converted to milliseconds gives p = 1000 and q = 48000, so (48000000 +
    // 24000) / 48000 = 1000.
    if (p <= kInt32Max && q <= kInt32Max) {
        if (value <= kInt32Max) {
            return (value * p + q / 2) / q;
        }
        // Splits value into whole multiples of q and a remainder. Because p and q are below 2^31,
        // remainder * p stays below 2^62.
        uint64_t whole = 0;
        if (!__builtin_mul_overflow(value / q, p, &whole)) {
            uint64_t rest = ((value % q) * p + q / 2) / q;
            if (!__builtin_add_overflow(whole, rest, &whole)) {
                return whole;
            }
        }
    }
    // Falls back to 128-bit arithmetic when the cheaper paths could overflow.
    unsigned __int128 product = static_cast<unsigned __int128>(value) * p;
    return saturate((product + q / 2) / q);
}

} // namespace

int64_t rescale(int64_t value, Rational from, Rational to) {
    const int64_t p = static_cast<int64_t>(from.num) * to.den;
    const int64_t q = static_cast<int64_t>(from.den) * to.num;
    if (p <= 0 || q <= 0) {
        return 0;
    }
    // Scaling the magnitude and then negating it makes halves round away from zero.
    if (value < 0) {
        // Negating in unsigned arithmetic keeps INT64_MIN defined.
        uint64_t magnitude = 0 - static_cast<uint64_t>(value);
        return -static_cast<int64_t>(scaleUnsigned(magnitude, p, q));
    }
    return static_cast<int64_t>(scaleUnsigned(static_cast<uint64_t>(value), p, q));
}

} // namespace Veradin
