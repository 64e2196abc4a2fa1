#pragma once

#include "CommandLine.h"

// What the commands that use the engine's internals need while they run:
// the engine-wide allocators, and the engine's log where the command line
// asks for it (standard error with --verbose, a file with --log).
// One object at a time, made before any engine object.
class EngineContext {
public:
    explicit EngineContext(const EngineLogOptions& log);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // False (after a message) when the allocators could not be made.
    bool ready() const { return ready_; }

private:
    bool ready_ = false;
};
