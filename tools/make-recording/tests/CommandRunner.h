#pragma once

#include <string>
#include <vector>

// Runs a shell command and collects its standard output.
class CommandRunner {
public:
    struct Result {
        int status = -1;
        std::string output;
    };

    static Result run(const std::string& command);
    static std::string quote(const std::string& s);
};
