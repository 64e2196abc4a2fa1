#pragma once

#include <cstdint>

#include "memory/Allocator.h"
#include "output/FourierTransform.h"

namespace Veradin {

// Phase vocoder that stretches mono blocks to 1/x of their length without
// changing the pitch: factor 0.5 doubles each block (half speed), 2.0 halves
// it (double speed). Built and destroyed by the control thread while the
// audio playback thread is parked; process() runs on the audio playback
// thread and allocates nothing.
class TimeStretcher {
public:
    // frameLength N (a power of two, multiple of 4), blockLength B samples
    // per call, factor x.
    TimeStretcher(Allocator* allocator, uint32_t frameLength, uint32_t blockLength, float factor);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher&) = delete;
    TimeStretcher& operator=(const TimeStretcher&) = delete;

    // False when memory or the transform could not be had; process() must
    // not be called then.
    bool valid() const { return memory_ != nullptr && transform_.valid(); }

    // Consumes exactly blockLength samples; returns the stretched samples,
    // *outCount of them, valid until the next call.
    const float* process(const float* input, uint32_t* outCount);

    uint32_t analysisHop() const { return ha_; }
    uint32_t synthesisHop() const { return hs_; }
    uint32_t accumulatorLength() const { return l_; }
    float phaseDivisor() const { return d_; }

private:
    // Windows the work frame and turns it into phases (in the frame) and
    // magnitudes (in the imaginary array).
    void analyse();
    void estimateFrequencies();

    Allocator* allocator_;
    uint32_t n_;
    uint32_t b_;
    uint32_t ha_;
    uint32_t hs_;
    uint32_t l_;
    uint32_t f_;
    float d_;
    uint32_t lastOutputCount_ = 0;
    bool firstBlock_ = true;
    FourierTransform transform_;
    float overlapGain_ = 1.0f;

    float* memory_ = nullptr;
    float* window_ = nullptr;
    float* imaginary_ = nullptr;
    float* work_ = nullptr;
    float* analysisPhases_ = nullptr;
    float* synthesisPhases_ = nullptr;
    float* frequencies_ = nullptr;
    float* inputQueue_ = nullptr;
    float* accumulator_ = nullptr;
};

} // namespace Veradin
