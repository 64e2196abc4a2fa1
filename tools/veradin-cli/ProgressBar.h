#pragma once

#include <cstdint>

// A one-line progress bar on standard error, drawn only when standard error
// is a terminal, and at most ten times a second.
class ProgressBar {
public:
    // `total` milliseconds of work; 0 or less when unknown.
    explicit ProgressBar(int64_t total);
    // Ends the bar's line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // `done` milliseconds of the total.
    void show(int64_t done);
    // Draws the finished bar: the whole total, or what was done last.
    void finish();

private:
    void draw(int64_t done);

    int64_t total_;
    int64_t done_ = 0;
    bool terminal_ = false;
    bool drawn_ = false;
    int64_t lastDraw_ = 0;
};
