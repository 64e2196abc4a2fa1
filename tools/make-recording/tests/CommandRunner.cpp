/*
 * Runs a shell command through popen and collects its standard output. quote turns an argument
 * into one single-quoted shell word.
 */
#include "CommandRunner.h"

#include <cstdio>
#include <sys/wait.h>

CommandRunner::Result CommandRunner::run(const std::string& command) {
    Result r;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(p);
    // A command ended by a signal reports -1, the same as a failed popen.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string CommandRunner::quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
