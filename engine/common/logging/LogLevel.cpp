/*
 * Maps each log level to the upper-case name printed in a log line's bracket field.
 */
#include "logging/LogLevel.h"

namespace Veradin {

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Fatal:
        return "FATAL";
    case LogLevel::Assert:
        return "ASSERT";
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Debug:
        return "DEBUG";
    }
    // Reached only for values cast from numbers that are not enumerators, such as LogLevel(3).
    return "INVALID";
}

} // namespace Veradin
