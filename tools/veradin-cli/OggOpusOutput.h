#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "output/AudioOutput.h"

struct OggOpusEnc;

// A mono Ogg Opus file (libopusenc, 96 kbit/s by default) in place of a
// sound device. Like the WAV output it takes every block at once and never
// reports frames as queued, so a session writing to it runs on its audio
// clock as fast as decoding and encoding allow. open creates the file at the
// session's rate (the encoder resamples to 48 kHz where needed); close
// encodes what is left and ends the stream.
//
// Threads as for every AudioOutput; failed() may be read from any thread.
class OggOpusOutput final : public Veradin::AudioOutput {
public:
    static constexpr int32_t kBitrate = 96000;

    // `path` is not copied and must outlive the output.
    explicit OggOpusOutput(const char* path, int32_t bitrate = kBitrate)
        : path_(path), bitrate_(bitrate) {}
    ~OggOpusOutput() override;
    OggOpusOutput(const OggOpusOutput&) = delete;
    OggOpusOutput& operator=(const OggOpusOutput&) = delete;

    bool open(uint32_t sampleRate, uint32_t framesPerBuffer) override;
    void close() override;
    bool start() override { return true; }
    void stop() override {}
    // Encodes the frames; false, and every later write refused, when the
    // encoder or the file fails.
    bool write(const float* samples, uint32_t frames) override;
    // The whole buffer given to open: nothing ever waits in a queue.
    bool writeSpace(uint32_t* frames) override;
    // Nothing waits between a write and the file.
    uint32_t latency() const override { return 0; }

    // Encoding or writing failed since the last open (the reason is on
    // standard error).
    bool failed() const { return failed_.load(); }

private:
    void fail(const char* what, int error);

    const char* path_;
    int32_t bitrate_;
    OggOpusEnc* encoder_ = nullptr;
    std::atomic<uint32_t> space_{0};
    std::atomic<bool> open_{false};
    std::atomic<bool> failed_{false};
};
