/*
 * Sets up the engine's allocators, then adds the console and file loggers the options ask for. The
 * destructor undoes this in reverse order: it removes the loggers, closes the log file, then shuts
 * the allocators down.
 */
#include "EngineContext.h"

#include <cstdio>

#include "logging/EngineLoggers.h"
#include "logging/LoggerList.h"
#include "memory/EngineAllocators.h"

EngineContext::EngineContext(const EngineLogOptions& log) {
    ready_ = Veradin::initializeAllocators(Veradin::kSharedRingSize);
    if (!ready_) {
        std::fputs("veradin-cli: the engine's memory could not be set up\n", stderr);
        return;
    }
    if (log.verbose) {
        Veradin::LoggerList::add(&Veradin::consoleLogger());
    }
    if (log.file != nullptr) {
        Veradin::fileLogger().writer().open(log.file);
        Veradin::LoggerList::add(&Veradin::fileLogger());
    }
}

EngineContext::~EngineContext() {
    // Both loggers are removed whether or not they were added. None of this runs when the
    // allocators failed.
    if (ready_) {
        Veradin::LoggerList::remove(&Veradin::consoleLogger());
        Veradin::LoggerList::remove(&Veradin::fileLogger());
        Veradin::fileLogger().writer().close();
        Veradin::shutdownAllocators();
    }
}
