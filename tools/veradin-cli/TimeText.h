#pragma once

#include <cstdint>
#include <string>

// "HH:MM:SS.f" (tenths) or "HH:MM:SS.fff" (milliseconds) for a time in
// milliseconds; "--:--:--" when it is negative (unknown).
std::string formatTime(int64_t ms, bool milliseconds);
