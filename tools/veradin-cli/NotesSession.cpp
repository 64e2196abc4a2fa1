/*
 * Sets up the Qt application and annotation manager that notes commands run on, and routes Qt
 * messages to standard error under the current command's name. The constructor installs the
 * message handler, creates the application and then the manager, and connects three failure
 * signals to a recorder that takeFailure reads and clears. The destructor removes them in reverse
 * order.
 */
#include "NotesSession.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

#include "annotations/Annotations.h"

namespace {

// Qt keeps references to these for the application's lifetime.
int gArgc = 1;
char gProgram[] = "veradin-cli";
char* gArgv[] = {gProgram, nullptr};

// Read by the message handler, a free function with no object; each session's constructor replaces
// it.
const char* gCommand = "notes";

void writeMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) {
        return;
    }
    std::fprintf(stderr, "veradin-cli %s: %s\n", gCommand, message.toLocal8Bit().constData());
}

} // namespace

// The handler is installed before the application is created, so messages raised while Qt starts
// already carry the command's name.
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
    m_annotations.reset(new Annotations);
    // No window to keep responsive: every file is read within its call.
    m_annotations->setReadInBackgroundFrom(-1);
    // A later failure overwrites the earlier message, so takeFailure reports only the latest one.
    const auto record = [this](const QString& message) {
        m_failed = true;
        m_failure = message;
    };
    QObject::connect(m_annotations.data(), &Annotations::addAnnotationFailed, record);
    QObject::connect(m_annotations.data(), &Annotations::createAnnotationFileFailed, record);
    QObject::connect(m_annotations.data(), &Annotations::loadAnnotationsFailed, record);
}

// The manager is destroyed while the application still exists, and the default handler is restored
// last.
NotesSession::~NotesSession() {
    m_annotations.reset();
    m_application.reset();
    qInstallMessageHandler(nullptr);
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
