/*
 * Reads the realtime clock once and splits it into local calendar fields, converting tm's years
 * since 1900 and zero-based month, and truncating nanoseconds to whole milliseconds.
 */
#include "platform/TimeOfDay.h"

#include <ctime>

namespace Veradin {

TimeOfDay localTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{
        static_cast<uint32_t>(local.tm_year + 1900), static_cast<uint32_t>(local.tm_mon + 1),
        static_cast<uint32_t>(local.tm_mday),        static_cast<uint32_t>(local.tm_hour),
        static_cast<uint32_t>(local.tm_min),         static_cast<uint32_t>(local.tm_sec),
        static_cast<uint32_t>(now.tv_nsec / 1000000)};
}

} // namespace Veradin
