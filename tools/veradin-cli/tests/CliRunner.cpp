/*
 * Starts a program with fork and execv. It either captures the program's standard output and error
 * through two pipes read until both close, or sends them to /dev/null and leaves the wait to
 * finish(), which decodes the status.
 */
#include "CliRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pointers point into program and arguments, which must outlive the vector; execv needs the
// trailing null.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

int statusOf(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    // A process ended by SIGINT (signal 2) yields 130.
    return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

} // namespace

std::string cliPath() {
    return VERADIN_CLI;
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    CommandResult result;
    int out[2];
    int err[2];
    // If a pipe cannot be made, the result keeps status -1 and empty output.
    if (pipe(out) != 0 || pipe(err) != 0) {
        return result;
    }
    std::vector<char*> argv = argumentVector(program, arguments);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its write ends; otherwise its reads would never see end of file after the
    // child exits.
    close(out[1]);
    close(err[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char chunk[4096];
    // Both pipes are drained together, so a child that fills one pipe cannot stall while the
    // parent waits on the other.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(chunk, static_cast<size_t>(n));
            } else {
                // A read of 0 or an error closes that pipe, and a negative fd makes poll ignore
                // the entry.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    result.status = finish(child);
    return result;
}

CommandResult runCli(const std::vector<std::string>& arguments) {
    return runProgram(cliPath(), arguments);
}

pid_t startCli(const std::vector<std::string>& arguments) {
    const std::string program = cliPath();
    std::vector<char*> argv = argumentVector(program, arguments);
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

int finish(pid_t child) {
    int raw = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return statusOf(raw);
}
