#pragma once

#include <cstddef>

#include "platform/FileHandle.h"

namespace Veradin {
namespace WritePolicy {

// Writes each line to a log file with one write call; writes nothing while
// the file is not open.
class File {
public:
    // Creates or truncates the file (shared for reading and writing) and
    // writes the separator line. False when the file cannot be opened.
    bool open(const char* path);
    void close();
    void write(const char* line, size_t length);

private:
    FileHandle file_;
};

} // namespace WritePolicy
} // namespace Veradin
