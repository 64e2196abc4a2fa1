// veradin-cli: the engine from the command line, through its exported API only.
#include <cstdio>
#include <cstring>

#include "veradin_player.h"

namespace {

void printUsage(FILE* out) {
    std::fputs("Usage: veradin-cli COMMAND [OPTIONS]\n"
               "\n"
               "Commands:\n"
               "  version [LOG_FILE]   start the engine, print its interface version and stop it;\n"
               "                       the engine log goes to standard error and to LOG_FILE\n"
               "  help                 show this text\n",
               out);
}

int version(const char* logFile) {
    const int32_t result = vdn_initialize(logFile);
    if (result != VDN_SUCCESS) {
        std::fprintf(stderr, "veradin-cli: engine initialisation failed: %s\n",
                     vdn_get_code_string(result));
        return 1;
    }
    vdn_video_callbacks video = {[](uint32_t, uint32_t, void*) -> int32_t { return 0; },
                                 [](void*) {}, [](const vdn_video_frame*, void*) {}, [](void*) {},
                                 nullptr};
    vdn_handle handle = nullptr;
    const int32_t created = vdn_create(&handle, &video);
    if (created == VDN_SUCCESS) {
        vdn_destroy(handle);
    }
    std::printf("Veradin Player engine, interface version %d\n", vdn_api_version());
    vdn_shutdown();
    if (created != VDN_SUCCESS) {
        std::fprintf(stderr, "veradin-cli: %s\n", vdn_get_code_string(created));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "version") == 0 && argc <= 3) {
        return version(argc == 3 ? argv[2] : nullptr);
    }
    if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "veradin-cli: unknown command or arguments: %s\n", command);
    printUsage(stderr);
    return 2;
}
