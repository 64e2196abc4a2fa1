#pragma once

// Turns SIGINT, SIGTERM and SIGHUP into a flag that a long command checks,
// so that it can end cleanly (and remove what it left half written).
class Interruption {
public:
    // Installs the handlers for the life of the process.
    static void watch();
    static bool requested();
};
