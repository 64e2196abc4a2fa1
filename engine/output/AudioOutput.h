#pragma once

#include <cstdint>

namespace Veradin {

// A mono 32-bit float sound device written with blocking writes.
//
// One thread talks to the device at a time: write and writeSpace run on the
// audio playback thread; open, close, start, stop (and writeSpace) run on the
// control thread only while the audio playback thread is parked. Position
// queries never reach the device: they read what the audio thread publishes.
// Every operation is a harmless no-op on a closed output.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the default device, stopped. False when it is open already or
    // cannot be opened.
    virtual bool open(uint32_t sampleRate, uint32_t framesPerBuffer) = 0;
    // Closes the device, also while it runs.
    virtual void close() = 0;
    // True when nothing is open.
    virtual bool start() = 0;
    // Falls silent at once, dropping what the device holds; leaves it open
    // and restartable.
    virtual void stop() = 0;
    // Blocks until the frames are queued; false on failure (underflow too).
    virtual bool write(const float* samples, uint32_t frames) = 0;
    // Frames the device can take without blocking. Right after open it is
    // the whole device buffer, so the difference to a later value is what is
    // queued but not yet played. Stores 0 and fails when closed.
    virtual bool writeSpace(uint32_t* frames) = 0;
    // Frames the device states lie between a sample written into its full
    // buffer and that sample being heard; 0 when closed or not stated.
    virtual uint32_t latency() const = 0;
};

} // namespace Veradin
