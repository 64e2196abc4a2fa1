#include "NotesSession.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

#include "annotations/Annotations.h"
#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"

namespace {

// Qt keeps references to these for the application's lifetime.
int gArgc = 1;
char gProgram[] = "veradin-cli";
char* gArgv[] = {gProgram, nullptr};

const char* gCommand = "notes";

void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return;
    }
    std::fprintf(stderr, "veradin-cli %s: %s\n", gCommand, message.toLocal8Bit().constData());
}

} // namespace

NotesSession::NotesSession(const char* command, bool printing) : m_command(command) {
    gCommand = command;
    qInstallMessageHandler(writeMessage);
    if (printing) {
        // Printing needs fonts, not a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        m_application.reset(new QGuiApplication(gArgc, gArgv));
    } else {
        m_application.reset(new QCoreApplication(gArgc, gArgv));
    }
    VeradinEngineLibrary engine;
    const int initialized = engine.initialize(QByteArray());
    if (initialized != 0) {
        complain(QStringLiteral("the engine could not be initialised: ") +
                 engine.codeString(initialized));
        return;
    }
    m_engineInitialized = true;
    m_player.reset(new Player);
    const auto record = [this](const QString& message) {
        m_failed = true;
        m_failure = message;
    };
    Annotations* annotations = m_player->annotations();
    QObject::connect(annotations, &Annotations::addAnnotationFailed, record);
    QObject::connect(annotations, &Annotations::createAnnotationFileFailed, record);
    QObject::connect(annotations, &Annotations::loadAnnotationsFailed, record);
    QObject::connect(m_player.data(), &Player::openRecordFailed, record);
}

NotesSession::~NotesSession() {
    m_player.reset();
    if (m_engineInitialized) {
        VeradinEngineLibrary().shutdown();
    }
    m_application.reset();
    qInstallMessageHandler(nullptr);
}

Annotations& NotesSession::annotations() {
    return *m_player->annotations();
}

bool NotesSession::takeFailure(QString& message) {
    const bool failed = m_failed;
    message = m_failure;
    m_failed = false;
    m_failure.clear();
    return failed;
}

void NotesSession::complain(const QString& text) const {
    std::fprintf(stderr, "veradin-cli %s: %s\n", m_command, text.toLocal8Bit().constData());
}
