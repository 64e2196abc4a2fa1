#pragma once

// What the commands that use the engine's internals need while they run:
// the engine-wide allocators, and the engine's warnings and errors on
// standard error (its information lines would bury a command's output).
// One object at a time, made before any engine object.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // False (after a message) when the allocators could not be made.
    bool ready() const { return ready_; }

private:
    bool ready_ = false;
};
