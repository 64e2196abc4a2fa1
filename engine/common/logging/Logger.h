/*
 * Combines three policy objects into a concrete LoggerBase. All six level operations funnel into
 * log(), which asks the filter first, formats only the messages that pass into a stack buffer, and
 * hands the finished line with its length to the writer. The filter, formatter and writer are held
 * by value, so each logger owns its writer state, which is reachable through writer(). A Logger
 * does not add itself to LoggerList and gets messages only once it is registered there.
 */
#pragma once

#include "logging/FormatPolicy.h"
#include "logging/LogLevel.h"
#include "logging/LoggerBase.h"

namespace Veradin {

// A logger assembled from a filter, a format and a writer policy. Each line
// is formatted in a buffer on the calling thread's stack and handed to the
// writer in one call.
template <class Filter, class Format, class Writer> class Logger final : public LoggerBase {
public:
    void debug(const char* file, uint32_t line, const char* module, const char* format,
               va_list args) override {
        log(LogLevel::Debug, file, line, module, format, args);
    }
    void info(const char* file, uint32_t line, const char* module, const char* format,
              va_list args) override {
        log(LogLevel::Info, file, line, module, format, args);
    }
    void warning(const char* file, uint32_t line, const char* module, const char* format,
                 va_list args) override {
        log(LogLevel::Warning, file, line, module, format, args);
    }
    void error(const char* file, uint32_t line, const char* module, const char* format,
               va_list args) override {
        log(LogLevel::Error, file, line, module, format, args);
    }
    void fatal(const char* file, uint32_t line, const char* module, const char* format,
               va_list args) override {
        log(LogLevel::Fatal, file, line, module, format, args);
    }
    void assertion(const char* file, uint32_t line, const char* format, va_list args) override {
        log(LogLevel::Assert, file, line, "Assert", format, args);
    }

    // Lets the owner reach the writer's state, for example to open or close a file writer.
    Writer& writer() { return writer_; }

private:
    void log(LogLevel level, const char* file, uint32_t line, const char* module,
             const char* format, va_list args) {
        // The filter is checked before formatting, so filtered levels, such as Debug under
        // FilterPolicy::LogLevel, cost no formatting work.
        if (!filter_.isWritten(level)) {
            return;
        }
        // The buffer is sized by the format policy (1,024 bytes for FormatPolicy::Full) and lives
        // on the caller's stack, so concurrent callers never share a buffer.
        char buffer[Format::kBufferSize];
        const size_t length = format_.format(buffer, level, file, line, module, format, args);
        // The length excludes the NUL. The console writer ignores it, while the file writer uses
        // it as the byte count.
        writer_.write(buffer, length);
    }

    Filter filter_;
    Format format_;
    Writer writer_;
};

} // namespace Veradin
