#include "output/SoundLibraryMessages.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <mutex>

namespace Veradin {

namespace {

// Both also run from the libraries' own threads and static destructors, after
// the engine's loggers may be gone: they touch nothing.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void dropJackMessage(const char*) {}

} // namespace

void silenceSoundLibraryMessages() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        snd_lib_error_set_handler(dropAlsaMessage);
        jack_set_error_function(dropJackMessage);
        jack_set_info_function(dropJackMessage);
    });
}

} // namespace Veradin
