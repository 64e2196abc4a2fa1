/*
 * Measures how strong given tones are in decoded audio with a Goertzel recurrence. dominant runs
 * power once for each of 30 channel tones and 10 marker tones from SignalGenerator, all over the
 * same strided samples. It then returns the strongest tone, or 0 when the stretch is quiet or no
 * tone clearly leads.
 */
#include "ToneAnalyzer.h"

#include "SignalGenerator.h"

#include <cmath>

using MakeRecording::SignalGenerator;

double ToneAnalyzer::power(const float* samples, size_t n, size_t stride, double f) const {
    // Goertzel filter at f.
    const double coeff = 2.0 * std::cos(2.0 * M_PI * f / rate_);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s0 = samples[i * stride] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude from the last two filter states. It is divided by n squared so that the
    // result does not grow with the length of the stretch.
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (static_cast<double>(n) * n);
}

double ToneAnalyzer::dominant(const float* samples, size_t n, size_t stride) const {
    std::vector<double> candidates;
    for (uint32_t k = 0; k < 30; ++k)
        candidates.push_back(SignalGenerator::channelFrequency(k));
    for (int s = 0; s < 10; ++s)
        candidates.push_back(SignalGenerator::markerFrequency(s));
    // total adds up the power of every candidate, so the test below sets the best against all of
    // them together. For example, a best of 0.2 out of a total of 0.5 gives 0, since 0.2 < 0.25.
    double best = 0, bestPower = 0, total = 0;
    for (double f : candidates) {
        const double p = power(samples, n, stride, f);
        total += p;
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    // A pure tone of amplitude a has power a^2 / 4 here; demand a clear majority and some level.
    if (bestPower < 0.001 || bestPower < 0.5 * total)
        return 0;
    return best;
}
