#pragma once

#include <cstdint>

namespace Veradin {

// A mono 32-bit float sound device written with blocking writes.
//
// open, close, start and stop run on the control thread while the audio
// playback thread is parked; write runs on the audio playback thread and
// writeSpace on it or on any thread that asks for the position. Every
// operation is a harmless no-op on a closed output.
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
    // Leaves the device open and restartable.
    virtual void stop() = 0;
    // Blocks until the frames are queued; false on failure (underflow too).
    virtual bool write(const float* samples, uint32_t frames) = 0;
    // Frames the device can take without blocking. Right after open it is
    // the whole device buffer, so the difference to a later value is what is
    // queued but not yet played. Stores 0 and fails when closed.
    virtual bool writeSpace(uint32_t* frames) = 0;
};

} // namespace Veradin
