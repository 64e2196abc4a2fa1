#include "EngineContext.h"

#include <cstdio>

#include "logging/ConsoleWritePolicy.h"
#include "logging/FormatPolicy.h"
#include "logging/LogLevel.h"
#include "logging/Logger.h"
#include "logging/LoggerList.h"
#include "memory/EngineAllocators.h"

namespace {

struct WarningsAndErrors {
    bool isWritten(Veradin::LogLevel level) const {
        return level != Veradin::LogLevel::Info && level != Veradin::LogLevel::Debug;
    }
};

Veradin::Logger<WarningsAndErrors, Veradin::FormatPolicy::Full, Veradin::WritePolicy::Console>
    gStandardError;

} // namespace

EngineContext::EngineContext() {
    ready_ = Veradin::initializeAllocators(Veradin::kSharedRingSize);
    if (!ready_) {
        std::fputs("veradin-cli: the engine's memory could not be set up\n", stderr);
        return;
    }
    Veradin::LoggerList::add(&gStandardError);
}

EngineContext::~EngineContext() {
    if (ready_) {
        Veradin::LoggerList::remove(&gStandardError);
        Veradin::shutdownAllocators();
    }
}
