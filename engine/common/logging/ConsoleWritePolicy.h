#pragma once

#include <cstddef>

namespace Veradin {
namespace WritePolicy {

// Writes each line to standard error and flushes it.
class Console {
public:
    void write(const char* line, size_t length);
};

} // namespace WritePolicy
} // namespace Veradin
