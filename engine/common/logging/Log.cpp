/*
 * Implements the free logging functions. Each level function captures its variadic arguments once
 * and passes them to every logger in LoggerList, in registration order, giving each logger its own
 * va_list copy. The list is walked without a lock, so this relies on the list changing only while
 * no other engine call runs. logAssert takes no module argument, and the logger supplies the
 * module name itself.
 */
#include "logging/Log.h"

#include <cstdarg>

#include "logging/LoggerList.h"

namespace Veradin {

namespace {

// Each logger formats from its own copy of the arguments.
template <class Call> void dispatch(Call call, va_list args) {
    for (LoggerBase* logger = LoggerList::first(); logger != nullptr;
         logger = LoggerList::next(logger)) {
        // A va_list handed to vsnprintf is left indeterminate, so each logger needs a fresh copy
        // of args rather than the one the previous logger consumed.
        va_list copy;
        va_copy(copy, args);
        call(logger, copy);
        va_end(copy);
    }
}

} // namespace

// Generates one public function per level. Each function opens its arguments, forwards them
// through dispatch to the LoggerBase method of the same level, and closes them after every logger
// has run.
#define VDN_DEFINE_LEVEL(function, operation)                                                      \
    void function(const char* file, uint32_t line, const char* module, const char* format, ...) {  \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        dispatch([&](LoggerBase* logger,                                                           \
                     va_list copy) { logger->operation(file, line, module, format, copy); },       \
                 args);                                                                            \
        va_end(args);                                                                              \
    }

VDN_DEFINE_LEVEL(logDebug, debug)
VDN_DEFINE_LEVEL(logInfo, info)
VDN_DEFINE_LEVEL(logWarning, warning)
VDN_DEFINE_LEVEL(logError, error)
VDN_DEFINE_LEVEL(logFatal, fatal)

#undef VDN_DEFINE_LEVEL

void logAssert(const char* file, uint32_t line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    dispatch([&](LoggerBase* logger, va_list copy) { logger->assertion(file, line, format, copy); },
             args);
    va_end(args);
}

} // namespace Veradin
