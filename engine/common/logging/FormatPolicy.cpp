/*
 * Builds one log line in a caller's 1,024-byte buffer: a timestamped prefix with level, source
 * location and module, then the printf-formatted message, then a newline. The prefix and the
 * message are each measured and clamped to 1,021 characters of text, so every return path leaves
 * the line ending in a newline followed by a NUL.
 */
#include "logging/FormatPolicy.h"

#include <cstdio>

#include "platform/TimeOfDay.h"

namespace Veradin {
namespace FormatPolicy {

size_t Full::format(char* buffer, LogLevel level, const char* file, uint32_t line,
                    const char* module, const char* format, va_list args) const {
    const TimeOfDay t = localTimeOfDay();
    // Values of 1000 or more are printed as 0, which keeps the field at three digits.
    const uint32_t milliseconds = t.milliseconds >= 1000 ? 0 : t.milliseconds;
    // A null file or module prints as empty text.
    int prefix = std::snprintf(
        buffer, kBufferSize, "%04u-%02u-%02u %02u:%02u:%02u,%03u :: [%-7s] :: %s(%u): [%s] | ",
        t.year, t.month, t.day, t.hours, t.minutes, t.seconds, milliseconds, logLevelName(level),
        file != nullptr ? file : "", line, module != nullptr ? module : "");
    // A failed or empty prefix yields a bare newline of length 1.
    if (prefix < 1) {
        buffer[0] = '\n';
        buffer[1] = '\0';
        return 1;
    }
    // snprintf returns the untruncated length, so it is clamped to what the buffer actually holds.
    size_t length =
        static_cast<size_t>(prefix) > kMaxTextLength ? kMaxTextLength : static_cast<size_t>(prefix);
    const int message = std::vsnprintf(buffer + length, kBufferSize - length,
                                       format != nullptr ? format : "", args);
    if (message < 0) {
        // The prefix alone, its final space turned into the newline.
        buffer[length - 1] = '\n';
        buffer[length] = '\0';
        return length;
    }
    // Example: a 60-character prefix and a 2,000-character message give 2,060, which is cut to
    // 1,021; the newline lands at index 1,021, the NUL at 1,022, and 1,022 is returned.
    length += static_cast<size_t>(message);
    if (length > kMaxTextLength) {
        length = kMaxTextLength;
    }
    buffer[length] = '\n';
    buffer[length + 1] = '\0';
    return length + 1;
}

} // namespace FormatPolicy
} // namespace Veradin
