#pragma once

#include "output/AudioOutput.h"

namespace Veradin {

// The default output device through PortAudio's blocking interface. Each
// open initialises the library once and its close terminates it once.
class PaAudioOutput final : public AudioOutput {
public:
    PaAudioOutput() = default;
    PaAudioOutput(const PaAudioOutput&) = delete;
    PaAudioOutput& operator=(const PaAudioOutput&) = delete;

    bool open(uint32_t sampleRate, uint32_t framesPerBuffer) override;
    void close() override;
    bool start() override;
    void stop() override;
    bool write(const float* samples, uint32_t frames) override;
    bool writeSpace(uint32_t* frames) override;
    uint32_t latency() const override { return latency_; }

private:
    void* stream_ = nullptr;
    uint32_t latency_ = 0;
};

} // namespace Veradin
