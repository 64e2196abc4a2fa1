/*
 * Splits milliseconds into hours, minutes and seconds, then appends tenths or milliseconds.
 */
#include "TimeText.h"

#include <cstdio>

std::string formatTime(int64_t ms, bool milliseconds) {
    if (ms < 0) {
        return "--:--:--";
    }
    char text[40];
    // Hours do not wrap at 24: 90061234 ms gives 25:01:01.2, or 25:01:01.234 with milliseconds.
    const auto hours = static_cast<long long>(ms / 3600000);
    const auto minutes = static_cast<long long>(ms / 60000 % 60);
    const auto seconds = static_cast<long long>(ms / 1000 % 60);
    if (milliseconds) {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", hours, minutes, seconds,
                      static_cast<long long>(ms % 1000));
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%01lld", hours, minutes, seconds,
                      static_cast<long long>(ms / 100 % 10));
    }
    return text;
}
