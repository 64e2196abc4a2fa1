/*
 * Program entry point that dispatches a renderer-probe child first, then answers --version or
 * --help without a display, and only otherwise sets startup attributes before building the
 * QApplication, the engine library and the startup sequence that runs it.
 */
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "ApplicationStartup.h"
#include "player/VeradinEngineLibrary.h"
#include "video/RendererProbe.h"

namespace {

// --version and --help answer before Qt starts, so they need no display.
bool answeredInformation(int argc, char* argv[]) {
    // Scanning starts at index 1 to skip the program name, and whichever information option comes
    // first wins.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("veradin-player-gui (Veradin Player) %s\n", VERADIN_VERSION);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("Usage: veradin-player-gui [RECORDING]\n"
                       "\n"
                       "Plays back a hearing recording (Ogg, Matroska or WebM) with its camera\n"
                       "picture, channel mixer, notes and transcripts. RECORDING is opened and\n"
                       "played at once, with its notes NAME-clerk.xml and NAME-judge.xml.\n"
                       "  --help       show this text\n"
                       "  --version    print the version\n"
                       "Qt's own options (-platform NAME, -style NAME, ...) are taken as well.\n",
                       stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // The child check runs before any option scan, so a probe child never prints version or help
    // text.
    if (RendererProbe::isChild()) {
        return RendererProbe::runChild(argc, argv);
    }
    if (answeredInformation(argc, argv)) {
        return 0;
    }
    ApplicationStartup::setAttributes();
    QApplication application(argc, argv);
    // Declared after the application, the engine is destroyed before it.
    VeradinEngineLibrary engine;
    return ApplicationStartup(engine).run(application);
}
