#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "logging/FilterPolicy.h"
#include "logging/FormatPolicy.h"
#include "logging/Logger.h"
#include "logging/LoggerBase.h"

namespace Veradin {
namespace Testing {

// Keeps every engine log line written while it lives, both as a record
// "LEVEL|module|message" and as the line the engine's full format writes.
// Registers itself on construction and unregisters on destruction, on the
// test's thread while no engine call runs; the engine's threads may log
// into it at any time.
class LogCapture final : public LoggerBase {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void debug(const char*, uint32_t, const char* module, const char* format,
               va_list args) override;
    void info(const char*, uint32_t, const char* module, const char* format, va_list args) override;
    void warning(const char*, uint32_t, const char* module, const char* format,
                 va_list args) override;
    void error(const char*, uint32_t, const char* module, const char* format,
               va_list args) override;
    void fatal(const char*, uint32_t, const char* module, const char* format,
               va_list args) override;
    void assertion(const char*, uint32_t, const char* format, va_list args) override;

    // Whether a record with this level, module and exact message was logged.
    bool contains(const std::string& level, const std::string& module,
                  const std::string& message) const;
    // Whether some fully formatted line contains `text`.
    bool contains(const std::string& text) const;
    // How many records have this level.
    size_t count(const std::string& level) const;
    // The records, "LEVEL|module|message", in the order logged.
    std::vector<std::string> lines() const;
    // The fully formatted lines, debug lines left out as the engine's
    // loggers leave them out.
    std::vector<std::string> formattedLines() const;
    void clear();

private:
    struct Writer {
        void write(const char* line, size_t length);
        LogCapture* capture = nullptr;
    };

    void record(const char* level, const char* module, const char* format, va_list args);

    mutable std::mutex mutex_;
    std::vector<std::string> records_;
    std::vector<std::string> formatted_;
    Logger<FilterPolicy::LogLevel, FormatPolicy::Full, Writer> formatter_;
};

} // namespace Testing
} // namespace Veradin
