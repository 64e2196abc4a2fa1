#pragma once

#include <cstdint>

// A one-line progress bar on standard error, drawn only when standard error
// is a terminal, and at most ten times a second.
class ProgressBar {
public:
    ProgressBar();
    // Ends the bar's line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `done` of `total` milliseconds; a total of 0 or less is unknown.
    void show(int64_t done, int64_t total);

private:
    bool terminal_ = false;
    bool drawn_ = false;
    int64_t lastDraw_ = 0;
};
