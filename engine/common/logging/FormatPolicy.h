#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "logging/LogLevel.h"

namespace Veradin {
namespace FormatPolicy {

// "date time :: [LEVEL  ] :: file(line): [module] | message\n", cut so that
// the line holds at most 1,022 characters with its newline.
class Full {
public:
    static constexpr size_t kBufferSize = 1024;
    static constexpr size_t kMaxTextLength = 1021;

    // Formats into buffer (kBufferSize bytes); returns the line's length
    // without its terminating NUL.
    size_t format(char* buffer, LogLevel level, const char* file, uint32_t line, const char* module,
                  const char* format, va_list args) const;
};

} // namespace FormatPolicy
} // namespace Veradin
