// veradin-cli: the engine from the command line, through its exported API only.
#include <cstdio>
#include <cstring>

#include "PlayCommand.h"
#include "veradin_player.h"

namespace {

void printUsage(FILE* out) {
    std::fputs("Usage: veradin-cli COMMAND [OPTIONS]\n"
               "\n"
               "Commands:\n"
               "  play FILE [OPTIONS]  play a recording through the sound device\n"
               "  version              print the engine's interface version\n"
               "  help                 show this text\n"
               "\n"
               "'veradin-cli COMMAND --help' describes a command's options.\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "play") == 0) {
        return playCommand(argc - 2, argv + 2);
    }
    if (std::strcmp(command, "version") == 0) {
        std::printf("Veradin Player engine, interface version %d\n", vdn_api_version());
        return 0;
    }
    if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "veradin-cli: unknown command '%s'\n", command);
    printUsage(stderr);
    return 2;
}
