#pragma once

#include <condition_variable>
#include <mutex>

// A one-way signal from the engine's threads to the waiting command.
class Completion {
public:
    // Any thread; later waits return at once.
    void signal();
    // True once signalled; otherwise waits up to `milliseconds` for it.
    bool waitFor(int milliseconds);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
