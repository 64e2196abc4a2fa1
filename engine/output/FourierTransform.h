#pragma once

#include <cstdint>

namespace Veradin {

// Complex DFT of one power-of-two length, in place on two fixed arrays of
// real and imaginary parts: X[k] = sum x[j] e^(-2 pi i jk/N), unnormalised,
// bins in natural order. Planned once; transforms allocate nothing.
// Transforms of one object run on one thread at a time; planning is
// serialised internally.
class FourierTransform {
public:
    FourierTransform() = default;
    ~FourierTransform();
    FourierTransform(const FourierTransform&) = delete;
    FourierTransform& operator=(const FourierTransform&) = delete;

    // Plans the transforms of `length` values on re and im, which must stay
    // in place for the object's life. False when planning failed.
    bool plan(uint32_t length, float* re, float* im);
    bool valid() const { return forward_ != nullptr && backward_ != nullptr; }

    void forward();
    // The inverse, divided by the length.
    void inverse();

private:
    void release();

    uint32_t length_ = 0;
    float* re_ = nullptr;
    float* im_ = nullptr;
    void* forward_ = nullptr;
    void* backward_ = nullptr;
};

} // namespace Veradin
