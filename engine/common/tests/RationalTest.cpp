#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "memory/Rational.h"

using Veradin::Rational;
using Veradin::rescale;

struct RescaleCase {
    int64_t value;
    Rational from;
    Rational to;
    int64_t expected;
};

std::ostream& operator<<(std::ostream& out, const RescaleCase& c) {
    return out << c.value << " from " << c.from.num << "/" << c.from.den << " to " << c.to.num
               << "/" << c.to.den;
}

class RescaleTest : public testing::TestWithParam<RescaleCase> {};

TEST_P(RescaleTest, RoundsToNearestHalvesAwayFromZero) {
    const RescaleCase& c = GetParam();
    EXPECT_EQ(rescale(c.value, c.from, c.to), c.expected);
}

constexpr Rational kNs{1, 1000000000};
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Cases, RescaleTest,
    testing::Values(
        // 20,833.33 rounds down, 22,675.74 up, -1.5 away from zero.
        RescaleCase{1, {1, 48000}, kNs, 20833}, RescaleCase{1, {1, 44100}, kNs, 22676},
        RescaleCase{-3, {1, 2}, {1, 1}, -2}, RescaleCase{1, {1, 1}, kNs, 1000000000},
        RescaleCase{4096, {1, 48000}, kNs, 85333333},
        // Milliseconds from nanoseconds: halves go up.
        RescaleCase{1500000, kNs, {1, 1000}, 2}, RescaleCase{1499999, kNs, {1, 1000}, 1},
        // Values above 2^31 with small factors take the split 64-bit path.
        RescaleCase{int64_t{7200} * 48000 + 1, {1, 48000}, kNs, 7200000020833},
        // Two hours of 90 kHz ticks in nanoseconds.
        RescaleCase{648000000, {1, 90000}, kNs, 7200000000000},
        // Products above 2^31 need the exact 128-bit path.
        RescaleCase{kMax / 3, {3, 1}, {1, 1}, kMax - 1},
        RescaleCase{1234567891, {2000000003, 7}, {1, 5}, 1763668418359788338},
        RescaleCase{kMax, {1, 1}, kNs, kMax}, RescaleCase{-kMax, {1, 1}, kNs, -kMax},
        RescaleCase{std::numeric_limits<int64_t>::min(),
                    {1, 2},
                    {1, 1},
                    std::numeric_limits<int64_t>::min() / 2},
        // An invalid time base gives 0 instead of dividing by zero.
        RescaleCase{1000, {1, 0}, kNs, 0}));
