#include <QApplication>

#include "ApplicationStartup.h"
#include "player/VeradinEngineLibrary.h"
#include "video/RendererProbe.h"

int main(int argc, char* argv[]) {
    if (RendererProbe::isChild()) {
        return RendererProbe::runChild(argc, argv);
    }
    ApplicationStartup::setAttributes();
    QApplication application(argc, argv);
    VeradinEngineLibrary engine;
    return ApplicationStartup(engine).run(application);
}
