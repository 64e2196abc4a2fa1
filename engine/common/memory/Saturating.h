#pragma once

#include <cstdint>

namespace Veradin {

// a + b and a - b, held at the ends of the 64-bit range instead of wrapping:
// times read from damaged files may reach them.
inline int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? INT64_MAX : INT64_MIN;
    }
    return sum;
}

inline int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b > 0 ? INT64_MIN : INT64_MAX;
    }
    return difference;
}

} // namespace Veradin
