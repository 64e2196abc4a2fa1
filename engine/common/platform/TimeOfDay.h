#pragma once

#include <cstdint>

namespace Veradin {

// The local date and time of one moment, for log lines.
struct TimeOfDay {
    uint32_t year;
    uint32_t month;
    uint32_t day;
    uint32_t hours;
    uint32_t minutes;
    uint32_t seconds;
    uint32_t milliseconds;
};

TimeOfDay localTimeOfDay();

} // namespace Veradin
