#pragma once

#include <cstdint>

namespace Veradin {

// Fan a message out to every registered logger. Callers pass their source
// file and line and the fixed module name of their component; use the macros.
void logDebug(const char* file, uint32_t line, const char* module, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void logInfo(const char* file, uint32_t line, const char* module, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void logWarning(const char* file, uint32_t line, const char* module, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void logError(const char* file, uint32_t line, const char* module, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void logFatal(const char* file, uint32_t line, const char* module, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void logAssert(const char* file, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace Veradin

#define VDN_LOG_DEBUG(module, ...) ::Veradin::logDebug(__FILE__, __LINE__, module, __VA_ARGS__)
#define VDN_LOG_INFO(module, ...) ::Veradin::logInfo(__FILE__, __LINE__, module, __VA_ARGS__)
#define VDN_LOG_WARNING(module, ...) ::Veradin::logWarning(__FILE__, __LINE__, module, __VA_ARGS__)
#define VDN_LOG_ERROR(module, ...) ::Veradin::logError(__FILE__, __LINE__, module, __VA_ARGS__)
#define VDN_LOG_FATAL(module, ...) ::Veradin::logFatal(__FILE__, __LINE__, module, __VA_ARGS__)
