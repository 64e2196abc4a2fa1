#pragma once

#include "logging/LogLevel.h"

namespace Veradin {
namespace FilterPolicy {

// Fixed configuration: errors, warnings and information are written, debug
// messages never; fatal and assert lines always.
class LogLevel {
public:
    static constexpr bool kWriteErrors = true;
    static constexpr bool kWriteWarnings = true;
    static constexpr bool kWriteInfo = true;
    static constexpr bool kWriteDebug = false;

    bool isWritten(Veradin::LogLevel level) const {
        switch (level) {
        case Veradin::LogLevel::Fatal:
        case Veradin::LogLevel::Assert:
            return true;
        case Veradin::LogLevel::Error:
            return kWriteErrors;
        case Veradin::LogLevel::Warning:
            return kWriteWarnings;
        case Veradin::LogLevel::Info:
            return kWriteInfo;
        case Veradin::LogLevel::Debug:
            return kWriteDebug;
        }
        return true;
    }
};

} // namespace FilterPolicy
} // namespace Veradin
