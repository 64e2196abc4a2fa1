/*
 * Records SIGINT, SIGTERM or SIGHUP in one flag that requested() reads; after watch(), these
 * signals no longer end the process.
 */
#include "Interruption.h"

#include <csignal>
#include <initializer_list>

namespace {

// Set only by the handler and never reset, so requested() stays true once any watched signal has
// arrived.
volatile std::sig_atomic_t gRequested = 0;

void onSignal(int) {
    gRequested = 1;
}

} // namespace

void Interruption::watch() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

bool Interruption::requested() {
    return gRequested != 0;
}
