#pragma once

#include <string>
#include <vector>

#include "logging/FilterPolicy.h"
#include "logging/FormatPolicy.h"
#include "logging/Logger.h"
#include "logging/LoggerList.h"

namespace Veradin {
namespace Testing {

// Keeps every engine log line written while it lives.
class LogCapture {
public:
    LogCapture() { LoggerList::add(&logger_); }
    ~LogCapture() { LoggerList::remove(&logger_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() { return logger_.writer().lines; }

    // Whether some line contains `text`.
    bool contains(const std::string& text) {
        for (const std::string& line : lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    struct Writer {
        void write(const char* line, size_t length) { lines.emplace_back(line, length); }
        std::vector<std::string> lines;
    };
    Logger<FilterPolicy::LogLevel, FormatPolicy::Full, Writer> logger_;
};

} // namespace Testing
} // namespace Veradin
