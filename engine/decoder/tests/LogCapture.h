/*
 * Declares a logger that tests create on the stack to capture engine logging for their scope. It
 * overrides every level callback of the engine's logger base, storing formatted lines behind a
 * mutex, and offers exact-line, per-level and snapshot queries plus clearing.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "logging/LoggerBase.h"

namespace VeradinTest {

// Records every engine log line as "LEVEL|module|message" while registered.
class LogCapture final : public Veradin::LoggerBase {
public:
    LogCapture();
    ~LogCapture() override;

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

    // Whether a line with this level, module and exact message was logged.
    bool contains(const std::string& level, const std::string& module,
                  const std::string& message) const;
    // Number of captured lines at this level, matched on the "LEVEL|" prefix.
    size_t count(const std::string& level) const;
    std::vector<std::string> lines() const;
    void clear();

private:
    void record(const char* level, const char* module, const char* format, va_list args);

    // Mutable so the const queries can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace VeradinTest
