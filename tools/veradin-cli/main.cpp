// veradin-cli: the engine from the command line. `play` uses the exported
// API only; `info`, `render` and `frames` use the engine's own demuxers,
// decoders, mixer and stretcher directly; `notes` uses the desktop program's
// Player and annotation manager (where the program is built).
#include <cstdio>
#include <cstring>

#include "FramesCommand.h"
#include "InfoCommand.h"
#ifdef VERADIN_CLI_NOTES
#include "NotesCommand.h"
#endif
#include "PlayCommand.h"
#include "RenderCommand.h"
#include "veradin_player.h"

namespace {

// The notes lines appear only when VERADIN_CLI_NOTES is defined, the same condition that adds
// notes to the command table in main.
void printUsage(FILE* out) {
    std::fputs("Usage: veradin-cli COMMAND [OPTIONS]\n"
               "\n"
               "Commands:\n"
               "  play FILE [OPTIONS]           play a recording through the sound device\n"
               "  info FILE [--json]            describe a recording's streams and channels\n"
               "  render FILE -o OUT.wav [...]  mix the sound into a mono WAV file\n"
               "  frames FILE -o OUT.y4m [...]  write the decoded pictures as YUV4MPEG2\n"
#ifdef VERADIN_CLI_NOTES
               "  notes RECORDING [...]         list, search and print a hearing's notes\n"
               "  notes add|edit|remove FILE.xml --at MS [--text TEXT]\n"
               "                                change a note in an annotation file\n"
#endif
               "  version, --version            print the program's version and the engine's\n"
               "                                interface version\n"
               "  help, --help                  show this text\n"
               "\n"
               "'veradin-cli COMMAND --help' describes a command's options. The engine's\n"
               "log is shown only with --verbose (standard error) or --log FILE.\n",
               out);
}

// Prints the build's version text and the engine's interface version number.
void printVersion() {
    std::printf("veradin-cli (Veradin Player) %s\n"
                "engine interface version %d\n",
                VERADIN_VERSION, vdn_api_version());
}

} // namespace

int main(int argc, char** argv) {
    // Without a command, the usage goes to standard error with exit code 2, as for an unknown
    // command.
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const char* command = argv[1];
    struct Command {
        const char* name;
        int (*run)(int, char**);
    };
    // Each entry's function takes the arguments that follow the command name; the table and the
    // usage text depend on the same macro.
    static const Command commands[] = {
        {"play", playCommand},     {"info", infoCommand},
        {"render", renderCommand}, {"frames", framesCommand},
#ifdef VERADIN_CLI_NOTES
        {"notes", notesCommand},
#endif
    };
    for (const Command& c : commands) {
        if (std::strcmp(command, c.name) == 0) {
            // Dropping two arguments removes the program and command names: 'veradin-cli info
            // x.ogg' reaches infoCommand with argc 1 and argv[0] 'x.ogg'.
            return c.run(argc - 2, argv + 2);
        }
    }
    if (std::strcmp(command, "version") == 0 || std::strcmp(command, "--version") == 0) {
        printVersion();
        return 0;
    }
    if (std::strcmp(command, "help") == 0 || std::strcmp(command, "--help") == 0 ||
        std::strcmp(command, "-h") == 0) {
        // Help that was asked for goes to standard output with exit 0, while usage after an error
        // goes to standard error with exit 2.
        printUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "veradin-cli: unknown command '%s'\n", command);
    printUsage(stderr);
    return 2;
}
