#pragma once

namespace Veradin {

// ALSA and JACK write every device they fail to probe straight to standard
// error, dozens of lines on a machine without a sound card, while PortAudio
// reports the one failure that matters as an error code. This installs
// process-wide handlers in both libraries that drop their messages.
//
// Call before Pa_Initialize; any thread, any number of times (the handlers
// are installed once). It changes the libraries' state for every user in the
// process, and the handlers live in this library, which stays loaded for the
// life of the process.
void silenceSoundLibraryMessages();

} // namespace Veradin
