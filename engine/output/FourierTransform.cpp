#include "output/FourierTransform.h"

#include <fftw3.h>

#include "platform/Lock.h"
#include "platform/LockGuard.h"

namespace Veradin {

namespace {

// FFTW's planner is not thread-safe; running a finished plan is.
Lock& plannerLock() {
    static Lock lock;
    return lock;
}

// FFTW_ESTIMATE plans without touching the arrays. A split plan stays bound
// to the distance between its real and imaginary arrays, so each direction
// gets its own plan on the fixed arrays.
void* planSplit(uint32_t length, float* re, float* im) {
    fftwf_iodim dimension{static_cast<int>(length), 1, 1};
    return fftwf_plan_guru_split_dft(1, &dimension, 0, nullptr, re, im, re, im, FFTW_ESTIMATE);
}

} // namespace

FourierTransform::~FourierTransform() {
    release();
}

void FourierTransform::release() {
    LockGuard guard(plannerLock());
    if (forward_ != nullptr) {
        fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
    }
    if (backward_ != nullptr) {
        fftwf_destroy_plan(static_cast<fftwf_plan>(backward_));
    }
    forward_ = backward_ = nullptr;
}

bool FourierTransform::plan(uint32_t length, float* re, float* im) {
    release();
    length_ = length;
    re_ = re;
    im_ = im;
    LockGuard guard(plannerLock());
    forward_ = planSplit(length, re, im);
    // Swapping the parts turns the forward transform into the backward one.
    backward_ = planSplit(length, im, re);
    return valid();
}

void FourierTransform::forward() {
    if (valid()) {
        fftwf_execute(static_cast<fftwf_plan>(forward_));
    }
}

void FourierTransform::inverse() {
    if (!valid()) {
        return;
    }
    fftwf_execute(static_cast<fftwf_plan>(backward_));
    const float scale = 1.0f / static_cast<float>(length_);
    for (uint32_t i = 0; i < length_; ++i) {
        re_[i] *= scale;
        im_[i] *= scale;
    }
}

} // namespace Veradin
