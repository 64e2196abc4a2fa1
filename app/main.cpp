#include <QApplication>

#include "ApplicationStartup.h"
#include "player/VeradinEngineLibrary.h"

int main(int argc, char* argv[]) {
    ApplicationStartup::setAttributes();
    QApplication application(argc, argv);
    VeradinEngineLibrary engine;
    return ApplicationStartup(engine).run(application);
}
