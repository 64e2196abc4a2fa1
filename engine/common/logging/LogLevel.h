#pragma once

#include <cstdint>

namespace Veradin {

enum class LogLevel : uint32_t {
    Fatal = 1,
    Assert = 2,
    Error = 4,
    Warning = 8,
    Info = 16,
    Debug = 32,
};

// The name printed in a log line, "INVALID" for unknown values.
const char* logLevelName(LogLevel level);

} // namespace Veradin
