#pragma once

#include <cstddef>
#include <vector>

namespace Veradin {
namespace Testing {

// Frequency of a steady tone from its upward zero crossings between `from`
// and `to`, each crossing placed by linear interpolation; 0 without two.
inline double zeroCrossingFrequency(const std::vector<float>& s, size_t from, size_t to,
                                    double rate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) {
                first = at;
            } else {
                ++crossings;
            }
            last = at;
        }
    }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

} // namespace Testing
} // namespace Veradin
