/*
 * Puts standard input into non-canonical, no-echo mode with VMIN and VTIME at zero when it is a
 * terminal, restores the saved settings on destruction, and reads single keys with a poll timeout.
 */
#include "Terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

struct Terminal::Saved {
    termios attributes;
};

Terminal::Terminal() {
    if (isatty(STDIN_FILENO) == 0) {
        return;
    }
    saved_ = new Saved;
    if (tcgetattr(STDIN_FILENO, &saved_->attributes) != 0) {
        delete saved_;
        saved_ = nullptr;
        return;
    }
    termios raw = saved_->attributes;
    // Without ICANON, bytes arrive per key rather than per line; without ECHO, pressed keys are
    // not shown.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    interactive_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

Terminal::~Terminal() {
    if (saved_ != nullptr) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_->attributes);
        delete saved_;
    }
}

int Terminal::readKey(int milliseconds) {
    if (!interactive_) {
        // Without a terminal the wait still lasts its full time, so a caller's polling loop keeps
        // its pace.
        if (milliseconds > 0) {
            poll(nullptr, 0, milliseconds);
        }
        return 0;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) {
        return 0;
    }
    unsigned char key[3] = {};
    const ssize_t n = read(STDIN_FILENO, key, sizeof key);
    if (n <= 0) {
        return 0;
    }
    // Arrow keys arrive as ESC [ C (right) and ESC [ D (left).
    if (n == 3 && key[0] == 0x1B && key[1] == '[') {
        return key[2] == 'C' ? Right : key[2] == 'D' ? Left : 0;
    }
    return key[0];
}
