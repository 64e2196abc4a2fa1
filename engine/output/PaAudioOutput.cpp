/*
 * Plays mono 32-bit float audio on PortAudio's default device through blocking writes. open
 * initialises the library and opens a stopped stream, and it records the stated output latency in
 * frames. close aborts, closes and terminates, pairing each open. Every other operation checks
 * stream_ first, so a closed output does nothing or reports failure.
 */
#include "output/PaAudioOutput.h"

#include <portaudio.h>

#include "logging/Log.h"
#include "output/SoundLibraryMessages.h"

namespace Veradin {

namespace {
constexpr const char* kModule = "PA audio output";
} // namespace

bool PaAudioOutput::open(uint32_t sampleRate, uint32_t framesPerBuffer) {
    if (stream_ != nullptr) {
        VDN_LOG_ERROR(kModule, "Audio output is already opened");
        return false;
    }
    // This must run before Pa_Initialize so that device probing prints nothing.
    silenceSoundLibraryMessages();
    PaError error = Pa_Initialize();
    if (error != paNoError) {
        VDN_LOG_ERROR(kModule, "Failed to initialize PortAudio library! Error (%d): %s", error,
                      Pa_GetErrorText(error));
        return false;
    }
    PaStream* stream = nullptr;
    // No input channels, one output channel, and a null callback select the blocking read/write
    // mode.
    error = Pa_OpenDefaultStream(&stream, 0, 1, paFloat32, static_cast<double>(sampleRate),
                                 framesPerBuffer, nullptr, nullptr);
    if (error != paNoError) {
        VDN_LOG_ERROR(kModule, "Failed to open default stream!! Error (%d): %s", error,
                      Pa_GetErrorText(error));
        // Terminating here balances the successful Pa_Initialize, since close will not run for a
        // stream that was never stored.
        Pa_Terminate();
        return false;
    }
    stream_ = stream;
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    // The latency is converted from seconds to frames, rounded: 0.0232 s at 44100 Hz gives 1023.12
    // + 0.5, which truncates to 1023.
    latency_ = info != nullptr && info->outputLatency > 0
                   ? static_cast<uint32_t>(info->outputLatency * sampleRate + 0.5)
                   : 0;
    return true;
}

void PaAudioOutput::close() {
    if (stream_ == nullptr) {
        return;
    }
    // The stream is aborted before closing, so closing a running output does not wait for queued
    // audio.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    Pa_Terminate();
    stream_ = nullptr;
    latency_ = 0;
}

bool PaAudioOutput::start() {
    if (stream_ == nullptr) {
        // A closed output counts as started, as AudioOutput documents.
        return true;
    }
    const PaError error = Pa_StartStream(stream_);
    if (error != paNoError) {
        VDN_LOG_ERROR(kModule, "Failed to start audio stream!! Error (%d): %s", error,
                      Pa_GetErrorText(error));
        return false;
    }
    return true;
}

void PaAudioOutput::stop() {
    // Every control operation stops the output; one already stopped is fine.
    if (stream_ == nullptr || Pa_IsStreamStopped(stream_) == 1) {
        return;
    }
    // Aborting drops what the device holds instead of playing it out, so
    // the device falls silent at once whatever its latency.
    const PaError error = Pa_AbortStream(stream_);
    if (error != paNoError) {
        VDN_LOG_WARNING(kModule, "Failed to stop audio stream!! Error (%d): %s", error,
                        Pa_GetErrorText(error));
    }
}

bool PaAudioOutput::write(const float* samples, uint32_t frames) {
    if (stream_ == nullptr) {
        return false;
    }
    return Pa_WriteStream(stream_, samples, frames) == paNoError;
}

bool PaAudioOutput::writeSpace(uint32_t* frames) {
    if (stream_ == nullptr) {
        *frames = 0;
        return false;
    }
    // A negative result is a PortAudio error code, and *frames is left untouched in that case.
    const long available = Pa_GetStreamWriteAvailable(stream_);
    if (available < 0) {
        return false;
    }
    *frames = static_cast<uint32_t>(available);
    return true;
}

} // namespace Veradin
