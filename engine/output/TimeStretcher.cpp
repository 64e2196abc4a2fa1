#include "output/TimeStretcher.h"

#include <cmath>
#include <cstring>

namespace Veradin {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Advance of bin i over one hop of a quarter frame, by i mod 4.
constexpr float kExpected[4] = {0.0f, kPi / 2, kPi, -kPi / 2};

float wrap(float delta) {
    if (delta <= -kPi) {
        delta += kTwoPi;
    } else if (delta > kPi) {
        delta -= kTwoPi;
    }
    return delta;
}

} // namespace

TimeStretcher::TimeStretcher(Allocator* allocator, uint32_t frameLength, uint32_t blockLength,
                             float factor)
    : allocator_(allocator), n_(frameLength), b_(blockLength), ha_(frameLength / 4) {
    if (factor >= 1.5f) {
        hs_ = n_ / 8;
        l_ = n_ + b_ / 2;
        d_ = 4.0f;
    } else if (factor <= 0.75f) {
        hs_ = 2 * ha_;
        l_ = n_ + 2 * b_;
        d_ = 1.0f;
    } else {
        hs_ = ha_;
        l_ = n_ + b_;
        d_ = 2.0f;
    }
    f_ = b_ + 3 * ha_;

    // window, imaginary, work, analysis phases: N each; synthesis phases and
    // frequencies: N/2 each; then the input queue and the accumulator.
    const uint64_t values = 5 * static_cast<uint64_t>(n_) + f_ + l_;
    memory_ = static_cast<float*>(allocator_->allocate(values * sizeof(float), 16));
    if (memory_ == nullptr) {
        return;
    }
    std::memset(memory_, 0, values * sizeof(float));
    window_ = memory_;
    imaginary_ = window_ + n_;
    work_ = imaginary_ + n_;
    analysisPhases_ = work_ + n_;
    synthesisPhases_ = analysisPhases_ + n_;
    frequencies_ = synthesisPhases_ + n_ / 2;
    inputQueue_ = frequencies_ + n_ / 2;
    accumulator_ = inputQueue_ + f_;
    transform_.plan(n_, work_, imaginary_);

    // Hamming window; frames are windowed before analysis and after
    // synthesis, so overlapping frames add up to sum(w^2) / Hs.
    double squares = 0.0;
    for (uint32_t i = 0; i < n_; ++i) {
        const double w = 0.53836 - 0.46164 * std::cos(2.0 * M_PI * i / (n_ - 1));
        window_[i] = static_cast<float>(w);
        squares += w * w;
    }
    overlapGain_ = static_cast<float>(squares / hs_);
}

TimeStretcher::~TimeStretcher() {
    allocator_->deallocate(memory_);
}

void TimeStretcher::analyse() {
    float* frame = work_;
    for (uint32_t i = 0; i < n_; ++i) {
        frame[i] *= window_[i];
    }
    std::memset(imaginary_, 0, n_ * sizeof(float));
    transform_.forward();
    // Polar form: phases in the frame, magnitudes in the imaginary array.
    // Phases above bin N/2 are never read (synthesis mirrors the lower
    // ones there), so they are not computed.
    const uint32_t half = n_ / 2;
    for (uint32_t i = 0; i < n_; ++i) {
        const float re = frame[i];
        const float im = imaginary_[i];
        imaginary_[i] = std::sqrt(re * re + im * im);
        if (i <= half) {
            frame[i] = std::atan2(im, re);
        }
    }
}

void TimeStretcher::estimateFrequencies() {
    for (uint32_t i = 1; i < n_ / 2; ++i) {
        float delta = wrap(work_[i] - analysisPhases_[i]);
        delta = wrap(delta - kExpected[i % 4]);
        frequencies_[i] = 2.0f * delta / kPi + static_cast<float>(i);
    }
}

const float* TimeStretcher::process(const float* input, uint32_t* outCount) {
    // Keep the overlapping tail of the last frames, which the next block's
    // first frames complete.
    const uint32_t tail = n_ - hs_;
    if (lastOutputCount_ > 0) {
        std::memmove(accumulator_, accumulator_ + lastOutputCount_, tail * sizeof(float));
        std::memset(accumulator_ + tail, 0, (l_ - tail) * sizeof(float));
    }

    uint32_t b = 0;
    if (firstBlock_) {
        std::memcpy(work_, input, n_ * sizeof(float));
        for (uint32_t i = 0; i < n_; ++i) {
            accumulator_[i] = work_[i] * window_[i];
        }
        std::memcpy(work_, input, n_ * sizeof(float));
        analyse();
        std::memcpy(analysisPhases_, work_, n_ * sizeof(float));
        std::memcpy(synthesisPhases_, work_, (n_ / 2) * sizeof(float));
        firstBlock_ = false;
        b = 1;
    } else {
        std::memmove(inputQueue_, inputQueue_ + (f_ - 3 * ha_), 3 * ha_ * sizeof(float));
    }
    std::memcpy(inputQueue_ + 3 * ha_, input, b_ * sizeof(float));

    const float advance = kPi / d_;
    const float scale = 1.0f / overlapGain_;
    for (; ha_ * b <= f_ - n_; ++b) {
        std::memcpy(work_, inputQueue_ + ha_ * b, n_ * sizeof(float));
        analyse();
        estimateFrequencies();
        std::memcpy(analysisPhases_, work_, n_ * sizeof(float));
        // The synthesis phase advances by the true frequency over one
        // synthesis hop, and bin N - i takes the opposite phase of bin i;
        // bins 0 and N/2 keep their analysis phase. Then the rectangular
        // form: cos is even and sin odd, so bin N - i reuses bin i's values.
        const uint32_t half = n_ / 2;
        for (uint32_t i = 1; i < half; ++i) {
            const float phase =
                std::remainder(advance * frequencies_[i] + synthesisPhases_[i], kTwoPi);
            synthesisPhases_[i] = phase;
            const float c = std::cos(phase);
            const float s = std::sin(phase);
            const float magnitude = imaginary_[i];
            const float mirrored = imaginary_[n_ - i];
            work_[i] = magnitude * c;
            imaginary_[i] = magnitude * s;
            work_[n_ - i] = mirrored * c;
            imaginary_[n_ - i] = mirrored * -s;
        }
        for (const uint32_t i : {0u, half}) {
            const float magnitude = imaginary_[i];
            const float phase = work_[i];
            work_[i] = magnitude * std::cos(phase);
            imaginary_[i] = magnitude * std::sin(phase);
        }
        // Back to samples.
        transform_.inverse();
        float* out = accumulator_ + b * hs_;
        for (uint32_t i = 0; i < n_; ++i) {
            out[i] += work_[i] * window_[i] * scale;
        }
    }
    lastOutputCount_ = b * hs_;
    *outCount = lastOutputCount_;
    return accumulator_;
}

} // namespace Veradin
