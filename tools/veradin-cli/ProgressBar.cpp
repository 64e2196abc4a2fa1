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

ProgressBar::ProgressBar() : terminal_(isatty(fileno(stderr)) != 0) {}

ProgressBar::~ProgressBar() {
    if (drawn_) {
        std::fputc('\n', stderr);
    }
}

void ProgressBar::show(int64_t done, int64_t total) {
    const int64_t now = nowMilliseconds();
    if (!terminal_ || (drawn_ && now - lastDraw_ < kRedrawMilliseconds)) {
        return;
    }
    lastDraw_ = now;
    drawn_ = true;
    if (total <= 0) {
        std::fprintf(stderr, "\r%s", formatTime(done, false).c_str());
    } else {
        const int64_t shown = done < total ? done : total;
        const int filled = static_cast<int>(shown * kWidth / total);
        std::fprintf(stderr, "\r[%s%s] %3d %%  %s / %s", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(),
                     static_cast<int>(shown * 100 / total), formatTime(shown, false).c_str(),
                     formatTime(total, false).c_str());
    }
    std::fflush(stderr);
}
