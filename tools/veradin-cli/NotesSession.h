#pragma once

#include <QScopedPointer>
#include <QString>

class Annotations;
class QCoreApplication;

// What every notes command runs on: a Qt application (a QGuiApplication when
// it prints, which needs fonts) and the program's annotation manager, so that
// the command builds its list exactly as the window does. It needs neither
// the engine nor a sound device. Qt's warnings and critical messages go to
// standard error in the command's name; debug and information lines are
// dropped. One session at a time, on the thread that entered main.
class NotesSession {
public:
    NotesSession(const char* command, bool printing);
    ~NotesSession();
    NotesSession(const NotesSession&) = delete;
    NotesSession& operator=(const NotesSession&) = delete;

    Annotations& annotations() { return *m_annotations; }

    // Whether the manager reported a failure through a signal since the last
    // call, and its message (often empty); clears it.
    bool takeFailure(QString& message);

    // Writes "veradin-cli COMMAND: " and `text` on standard error.
    void complain(const QString& text) const;

private:
    const char* m_command;
    QScopedPointer<QCoreApplication> m_application;
    QScopedPointer<Annotations> m_annotations;
    bool m_failed = false;
    QString m_failure;
};
