#pragma once

#include <cstdarg>
#include <cstdint>

namespace Veradin {

// One destination of the engine log. Any thread may call the level
// operations at any time; each writes a whole line with one call. Loggers are
// registered and unregistered only while no other engine call runs.
class LoggerBase {
public:
    virtual ~LoggerBase() = default;

    virtual void debug(const char* file, uint32_t line, const char* module, const char* format,
                       va_list args) = 0;
    virtual void info(const char* file, uint32_t line, const char* module, const char* format,
                      va_list args) = 0;
    virtual void warning(const char* file, uint32_t line, const char* module, const char* format,
                         va_list args) = 0;
    virtual void error(const char* file, uint32_t line, const char* module, const char* format,
                       va_list args) = 0;
    virtual void fatal(const char* file, uint32_t line, const char* module, const char* format,
                       va_list args) = 0;
    // Logged under the module name "Assert".
    virtual void assertion(const char* file, uint32_t line, const char* format, va_list args) = 0;

private:
    friend class LoggerList;
    LoggerBase* previous_ = nullptr;
    LoggerBase* next_ = nullptr;
};

} // namespace Veradin
