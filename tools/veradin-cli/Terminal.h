#pragma once

// Single-key input from a terminal: raw mode while the object lives, when
// standard input is a terminal at all.
class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool interactive() const { return interactive_; }
    // Waits up to `milliseconds` for a key. Returns the key, one of the
    // Key values for arrows, or 0 when none came.
    int readKey(int milliseconds);

    enum Key { Left = 1000, Right = 1001 };

private:
    bool interactive_ = false;
    struct Saved;
    Saved* saved_ = nullptr;
};
