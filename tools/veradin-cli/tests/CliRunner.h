#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Runs veradin-cli (or another program) as a child process and collects
// what it writes.
struct CommandResult {
    // The exit status, or 128 + the signal that ended the process.
    int status = -1;
    std::string out;
    std::string err;
};

// The path of the veradin-cli under test.
std::string cliPath();

// Runs `program` with `arguments` to its end.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& arguments);
// Runs veradin-cli with `arguments` to its end.
CommandResult runCli(const std::vector<std::string>& arguments);

// Starts veradin-cli with `arguments`, its output thrown away; the caller
// waits for it with finish().
pid_t startCli(const std::vector<std::string>& arguments);
// The exit status of a started process, as runProgram gives it.
int finish(pid_t child);
