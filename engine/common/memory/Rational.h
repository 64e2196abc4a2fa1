#pragma once

#include <cstdint>

namespace Veradin {

// num/den seconds per unit: audio {1, rate}, video {fpsDen, fpsNum},
// nanoseconds {1, 1000000000}.
struct Rational {
    int32_t num;
    int32_t den;
};

constexpr Rational kNanoseconds{1, 1000000000};
constexpr Rational kMilliseconds{1, 1000};

// Converts value counted in units of `from` into units of `to`, rounded to
// nearest with halves away from zero. Exact for every input; a result that
// does not fit saturates. A zero or negative unit yields 0.
int64_t rescale(int64_t value, Rational from, Rational to);

} // namespace Veradin
