#pragma once

#include "logging/ConsoleWritePolicy.h"
#include "logging/FileWritePolicy.h"
#include "logging/FilterPolicy.h"
#include "logging/FormatPolicy.h"
#include "logging/Logger.h"

namespace Veradin {

using ConsoleLogger = Logger<FilterPolicy::LogLevel, FormatPolicy::Full, WritePolicy::Console>;
using FileLogger = Logger<FilterPolicy::LogLevel, FormatPolicy::Full, WritePolicy::File>;

// The library's two loggers: standard error and the log file.
ConsoleLogger& consoleLogger();
FileLogger& fileLogger();

} // namespace Veradin
