/*
 * Captures engine log output in two forms through two registered loggers. This object stores each
 * call as a "LEVEL|module|message" record. The full-format logger `formatter_` hands each finished
 * line to its Writer, which appends it to this capture. Both lists share one mutex, so engine
 * threads can log while the test reads copies or searches.
 */
#include "LogCapture.h"

#include <algorithm>
#include <cstdio>

#include "logging/LoggerList.h"

namespace Veradin {
namespace Testing {

LogCapture::LogCapture() {
    // The writer is pointed back at this capture before `formatter_` is registered. Without this,
    // a line logged right after registration would reach a writer whose capture is null.
    formatter_.writer().capture = this;
    LoggerList::add(this);
    LoggerList::add(&formatter_);
}

LogCapture::~LogCapture() {
    // The loggers are removed in the reverse order of adding, with the formatter first, because
    // its writer points into this object.
    LoggerList::remove(&formatter_);
    LoggerList::remove(this);
}

void LogCapture::Writer::write(const char* line, size_t length) {
    std::lock_guard<std::mutex> guard(capture->mutex_);
    capture->formatted_.emplace_back(line, length);
}

void LogCapture::record(const char* level, const char* module, const char* format, va_list args) {
    char message[1024];
    // The message is cut to fit 1023 characters plus the terminator. A longer message is stored
    // truncated, and a record search for its full text then fails.
    std::vsnprintf(message, sizeof message, format, args);
    std::lock_guard<std::mutex> guard(mutex_);
    records_.push_back(std::string(level) + "|" + module + "|" + message);
}

// Every level funnels into record(). The file and line arguments are not used.
void LogCapture::debug(const char*, uint32_t, const char* module, const char* format,
                       va_list args) {
    record("DEBUG", module, format, args);
}
void LogCapture::info(const char*, uint32_t, const char* module, const char* format, va_list args) {
    record("INFO", module, format, args);
}
void LogCapture::warning(const char*, uint32_t, const char* module, const char* format,
                         va_list args) {
    record("WARNING", module, format, args);
}
void LogCapture::error(const char*, uint32_t, const char* module, const char* format,
                       va_list args) {
    record("ERROR", module, format, args);
}
void LogCapture::fatal(const char*, uint32_t, const char* module, const char* format,
                       va_list args) {
    record("FATAL", module, format, args);
}
void LogCapture::assertion(const char*, uint32_t, const char* format, va_list args) {
    record("ASSERT", "Assert", format, args);
}

bool LogCapture::contains(const std::string& level, const std::string& module,
                          const std::string& message) const {
    const std::string line = level + "|" + module + "|" + message;
    std::lock_guard<std::mutex> guard(mutex_);
    return std::find(records_.begin(), records_.end(), line) != records_.end();
}

bool LogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // This searches the formatted lines, not the records, and matches any substring.
    return std::any_of(formatted_.begin(), formatted_.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

size_t LogCapture::count(const std::string& level) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::count_if(records_.begin(), records_.end(), [&](const std::string& line) {
        // The separator is part of the prefix, so a level only matches its own records and not a
        // longer level name that starts with the same letters.
        return line.compare(0, level.size() + 1, level + "|") == 0;
    });
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A copy is returned under the lock, so the caller can go through it while engine threads keep
    // logging.
    return records_;
}

std::vector<std::string> LogCapture::formattedLines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return formatted_;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    records_.clear();
    formatted_.clear();
}

} // namespace Testing
} // namespace Veradin
