/*
 * Collects engine log output for tests: the constructor adds the object to the logger list and the
 * destructor removes it, so lines are captured only while it lives. Every level callback formats
 * its message and stores it as "LEVEL|module|message", ignoring the file and line arguments;
 * assertions use the module "Assert". Appends and all queries share one mutex, so engine threads
 * can log while a test reads.
 */
#include "LogCapture.h"

#include <algorithm>
#include <cstdio>

#include "logging/LoggerList.h"

namespace VeradinTest {

LogCapture::LogCapture() {
    Veradin::LoggerList::add(this);
}
LogCapture::~LogCapture() {
    Veradin::LoggerList::remove(this);
}

void LogCapture::record(const char* level, const char* module, const char* format, va_list args) {
    char message[1024];
    // Messages longer than 1023 characters are truncated; formatting happens before the lock is
    // taken.
    std::vsnprintf(message, sizeof message, format, args);
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.push_back(std::string(level) + "|" + module + "|" + message);
}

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
    // Only a whole-line match counts; a logged message that merely starts with the text does not.
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

size_t LogCapture::count(const std::string& level) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
        // Matching "LEVEL|" rather than the bare level keeps a level name from matching a longer
        // one that begins with it.
        return line.compare(0, level.size() + 1, level + "|") == 0;
    });
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns a copy, so callers can iterate while other threads keep appending.
    return lines_;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
}

} // namespace VeradinTest
