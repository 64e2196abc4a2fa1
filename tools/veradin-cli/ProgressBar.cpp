/*
 * Keeps a one-line progress display on standard error, rewritten in place after a carriage return.
 * With a known total it shows a 30-cell bar, a percentage and both times; otherwise it shows only
 * the elapsed time. show throttles redraws to one per 100 ms, finish forces a last one, and the
 * destructor ends the line if anything was drawn.
 */
#include "ProgressBar.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "TimeText.h"

namespace {

constexpr int kWidth = 30;
constexpr int64_t kRedrawMilliseconds = 100;

int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProgressBar::ProgressBar(int64_t total) : total_(total), terminal_(isatty(fileno(stderr)) != 0) {}

ProgressBar::~ProgressBar() {
    if (drawn_) {
        std::fputc('\n', stderr);
    }
}

void ProgressBar::show(int64_t done) {
    done_ = done;
    // The first call always draws, so even a short job shows its bar once.
    if (!drawn_ || nowMilliseconds() - lastDraw_ >= kRedrawMilliseconds) {
        draw(done);
    }
}

void ProgressBar::finish() {
    draw(total_ > 0 ? total_ : done_);
}

void ProgressBar::draw(int64_t done) {
    // Off a terminal drawn_ stays false, so the destructor writes no newline either.
    if (!terminal_) {
        return;
    }
    lastDraw_ = nowMilliseconds();
    drawn_ = true;
    if (total_ <= 0) {
        std::fprintf(stderr, "\r%s", formatTime(done, false).c_str());
    } else {
        // Clamped so overshoot shows a full bar. Example: total 60000 and done 15000 give
        // 15000*30/60000 = 7 cells by integer division, and 25 %.
        const int64_t shown = done < total_ ? done : total_;
        const int filled = static_cast<int>(shown * kWidth / total_);
        std::fprintf(stderr, "\r[%s%s] %3d %%  %s / %s", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(),
                     static_cast<int>(shown * 100 / total_), formatTime(shown, false).c_str(),
                     formatTime(total_, false).c_str());
    }
    std::fflush(stderr);
}
