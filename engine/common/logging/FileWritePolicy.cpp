/*
 * Keeps the log file handle. open creates the file and writes a separator line first, write passes
 * whole lines on only while the handle is open, and close releases the handle.
 */
#include "logging/FileWritePolicy.h"

#include <cstring>

namespace Veradin {
namespace WritePolicy {

bool File::open(const char* path) {
    if (!file_.open(path, FileHandle::Write | FileHandle::Share | FileHandle::Create)) {
        return false;
    }
    // The separator is 82 bytes: a newline, 80 dashes and a newline, so lines written after open
    // start below a rule.
    char separator[82];
    std::memset(separator, '-', sizeof separator);
    separator[0] = '\n';
    separator[81] = '\n';
    file_.write(separator, sizeof separator);
    return true;
}

void File::close() {
    file_.close();
}

void File::write(const char* line, size_t length) {
    if (file_.isOpen()) {
        file_.write(line, length);
    }
}

} // namespace WritePolicy
} // namespace Veradin
