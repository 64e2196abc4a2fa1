#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

#include "video/VideoPathChoice.h"

class EngineLibrary;
class QApplication;
class QObject;
class QQmlContext;

// The program's start-up and shutdown around its window: identity, log,
// engine library, QML engine, event loop. Runs on the thread that entered the
// process; the engine library is initialised once before any QML exists and
// shut down once after the window is gone.
class ApplicationStartup {
public:
    // Application attributes; must run before the QApplication exists.
    static void setAttributes();

    explicit ApplicationStartup(EngineLibrary& engine) : m_engine(engine) {}

    // The name, organisation and icon; they decide where per-user settings live.
    static void setIdentity(QApplication& application);

    // Qt's own texts (file dialogs, message boxes) in Polish, as the
    // program's. Once, after the application object exists.
    static void installTranslations(QApplication& application);

    // The types of module Veradin 1.0; once per process, before any QML loads.
    static void registerQmlTypes();

    // The values the QML documents read from the root context.
    static void setContextProperties(QQmlContext* context, int phraseMaxLength);

    // The recording a command line names: the first argument after the
    // program name that does not begin with "-", as the file URL of its
    // absolute path. None when no argument names one.
    static std::optional<QUrl> recordingArgument(const QStringList& arguments);

    // Opens and plays the recording the command line names in the Player of
    // the window; nothing when it names none.
    static void openCommandLineRecording(QObject* window, const QStringList& arguments);

    // Sets the application's identity and log, initialises the engine, shows
    // the main window and runs the event loop. Returns the loop's result, or 1
    // after a start-up failure (shown in a message box once the engine runs).
    int run(QApplication& application);

private:
    int runQml();

    EngineLibrary& m_engine;
    VideoPathChoice m_videoPath;
};
