#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Completion.h"
#include "output/AudioOutput.h"

// The span of a session's sound that a render keeps, in front of the
// output that stores it: drops the first `skip` frames, passes the next
// `count` and then signals completion, dropping the rest. A render from a
// seek point learns its span only when the seek has returned, with the
// session already playing, so write() waits until the span is set.
//
// Threads as for every AudioOutput; setSpan and passed from the control
// thread. A failed write of the inner output signals completion too.
class SampleWindow final : public Veradin::AudioOutput {
public:
    static constexpr uint64_t kToTheEnd = UINT64_MAX;

    SampleWindow(Veradin::AudioOutput& inner, Completion& completion)
        : inner_(inner), completion_(completion) {}

    // Once, before the control thread parks the playback threads again.
    void setSpan(uint64_t skip, uint64_t count);
    // Frames passed to the inner output so far.
    uint64_t passed() const { return passed_.load(); }

    bool open(uint32_t sampleRate, uint32_t framesPerBuffer) override {
        return inner_.open(sampleRate, framesPerBuffer);
    }
    void close() override { inner_.close(); }
    bool start() override { return inner_.start(); }
    void stop() override { inner_.stop(); }
    bool write(const float* samples, uint32_t frames) override;
    bool writeSpace(uint32_t* frames) override { return inner_.writeSpace(frames); }
    uint32_t latency() const override { return inner_.latency(); }

private:
    Veradin::AudioOutput& inner_;
    Completion& completion_;
    std::mutex mutex_;
    std::condition_variable spanSet_;
    bool hasSpan_ = false;
    uint64_t skip_ = 0;
    uint64_t count_ = 0;
    std::atomic<uint64_t> passed_{0};
};
