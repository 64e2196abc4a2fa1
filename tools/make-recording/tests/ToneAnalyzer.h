#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Finds which of the generator's tones dominates a stretch of decoded sound.
class ToneAnalyzer {
public:
    explicit ToneAnalyzer(uint32_t rate) : rate_(rate) {}

    // Power of frequency `f` in `n` samples taken every `stride` floats from `samples`.
    double power(const float* samples, size_t n, size_t stride, double f) const;

    // The candidate tone (every channel tone and every marker tone) with the most power, or 0
    // when the stretch is near silence.
    double dominant(const float* samples, size_t n, size_t stride) const;

private:
    uint32_t rate_;
};
