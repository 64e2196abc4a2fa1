/*
 * Trims the session's sound to a span. write() blocks until setSpan() has stored it, then drops
 * frames while skip remains, forwards at most count frames in all, and signals completion once
 * that many have passed.
 */
#include "SampleWindow.h"

void SampleWindow::setSpan(uint64_t skip, uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    skip_ = skip;
    count_ = count;
    hasSpan_ = true;
    spanSet_.notify_all();
    if (count == 0) {
        completion_.signal();
    }
}

bool SampleWindow::write(const float* samples, uint32_t frames) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        spanSet_.wait(lock, [this] { return hasSpan_; });
    }
    // With skip_ 100 and a buffer of 64 frames, all 64 are dropped and 36 remain to skip.
    const uint64_t skipped = skip_ < frames ? skip_ : frames;
    skip_ -= skipped;
    samples += skipped;
    uint64_t n = frames - skipped;
    const uint64_t passed = passed_.load();
    if (passed >= count_) {
        return true;
    }
    if (n > count_ - passed) {
        n = count_ - passed;
    }
    if (n != 0 && !inner_.write(samples, static_cast<uint32_t>(n))) {
        completion_.signal();
        return false;
    }
    passed_.store(passed + n);
    if (passed + n == count_) {
        completion_.signal();
    }
    return true;
}
