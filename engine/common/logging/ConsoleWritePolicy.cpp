/*
 * Writes each formatted log line to standard error and flushes it at once; it ignores the length
 * and relies on the line's terminating NUL.
 */
#include "logging/ConsoleWritePolicy.h"

#include <cstdio>

namespace Veradin {
namespace WritePolicy {

void Console::write(const char* line, size_t) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

} // namespace WritePolicy
} // namespace Veradin
