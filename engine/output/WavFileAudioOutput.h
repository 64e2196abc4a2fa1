#pragma once

#include <atomic>
#include <cstdint>

#include "output/AudioOutput.h"
#include "platform/FileHandle.h"

namespace Veradin {

// A mono 32-bit float WAV file (WAVE_FORMAT_IEEE_FLOAT with a fact chunk) in
// place of a sound device. It takes every block at once and never reports
// frames as queued, so a session writing to it runs on its audio clock as
// fast as decoding allows. open creates the file; close fills in the sizes.
//
// Threads as for every AudioOutput; framesWritten() and failed() may be read
// from any thread.
class WavFileAudioOutput final : public AudioOutput {
public:
    static constexpr uint32_t kHeaderSize = 58;
    // The data chunk's size is a 32-bit count of bytes.
    static constexpr uint64_t kMaxFrames = (UINT32_MAX - kHeaderSize) / sizeof(float);

    // `path` is not copied and must outlive the output.
    explicit WavFileAudioOutput(const char* path) : path_(path) {}
    ~WavFileAudioOutput() override;
    WavFileAudioOutput(const WavFileAudioOutput&) = delete;
    WavFileAudioOutput& operator=(const WavFileAudioOutput&) = delete;

    // Creates or truncates the file and writes a header for no samples.
    bool open(uint32_t sampleRate, uint32_t framesPerBuffer) override;
    // Writes the sizes into the header and closes the file.
    void close() override;
    bool start() override { return true; }
    void stop() override {}
    // Appends the frames; false, and every later write refused, when the
    // file cannot take them or would pass the format's 4 GiB.
    bool write(const float* samples, uint32_t frames) override;
    // The whole buffer given to open: nothing ever waits in a queue.
    bool writeSpace(uint32_t* frames) override;
    uint32_t latency() const override { return 0; }

    uint64_t framesWritten() const { return framesWritten_.load(); }
    // A write or the completion of the header failed since the last open.
    bool failed() const { return failed_.load(); }

private:
    bool writeHeader(uint32_t sampleRate, uint64_t frames);

    const char* path_;
    FileHandle file_;
    uint32_t sampleRate_ = 0;
    std::atomic<uint32_t> space_{0};
    std::atomic<bool> open_{false};
    std::atomic<uint64_t> framesWritten_{0};
    std::atomic<bool> failed_{false};
};

} // namespace Veradin
