/*
 * Implements the reserve, write and commit cycle of an output file. reserve creates an empty
 * temporary file beside the target, and the caller writes to temporaryPath(). commit renames that
 * file to the target, and the destructor deletes it when no commit succeeded. reserve must succeed
 * before commit is called, and each failure prints one line naming the command and the target,
 * then returns false.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

OutputFile::~OutputFile() {
    // An empty temporary_ means reserve never succeeded, so there is nothing to remove.
    if (!temporary_.empty() && !committed_) {
        std::remove(temporary_.c_str());
    }
}

bool OutputFile::reserve() {
    struct stat info {};
    // A target that is an existing directory is refused before anything is created, rather than
    // after all the writing.
    if (stat(path_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return fail("it is a directory");
    }
    const size_t slash = path_.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    if (name.empty()) {
        return fail("the name is missing");
    }
    // Example: "out/a.wav" gives "out/.a.wav.XXXXXX", a hidden name in the same directory, so the
    // later rename stays within one directory.
    std::string pattern = directory + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // Only the name is kept; the descriptor is closed here.
    close(fd);
    temporary_ = buffer.data();
    return true;
}

bool OutputFile::commit() {
    // rename replaces an existing file of that name in one step; until then the target keeps its
    // old contents.
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        return fail(std::strerror(errno));
    }
    committed_ = true;
    return true;
}

bool OutputFile::fail(const char* reason) const {
    std::fprintf(stderr, "veradin-cli %s: cannot write '%s': %s\n", command_, path_.c_str(),
                 reason);
    return false;
}
