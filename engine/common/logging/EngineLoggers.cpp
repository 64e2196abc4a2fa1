/*
 * Gives out the engine's console and file loggers as function-local statics, each built on first
 * use.
 */
#include "logging/EngineLoggers.h"

namespace Veradin {

ConsoleLogger& consoleLogger() {
    static ConsoleLogger logger;
    return logger;
}

FileLogger& fileLogger() {
    static FileLogger logger;
    return logger;
}

} // namespace Veradin
