#pragma once

#include <QScopedPointer>
#include <QString>

class Annotations;
class Player;
class QCoreApplication;

// What every notes command runs on: a Qt application (a QGuiApplication when
// it prints, which needs fonts), the engine initialised as the program does
// it, and one Player with its annotation manager, so that the command builds
// its list exactly as the window does. Qt's warnings and critical messages go
// to standard error in the command's name; debug and information lines are
// dropped. One session at a time, on the thread that entered main.
class NotesSession {
public:
    NotesSession(const char* command, bool printing);
    ~NotesSession();
    NotesSession(const NotesSession&) = delete;
    NotesSession& operator=(const NotesSession&) = delete;

    // False (after a message) when the engine could not be initialised.
    bool ready() const { return m_player != nullptr; }
    Player& player() { return *m_player; }
    Annotations& annotations();

    // Whether the manager or the Player reported a failure through a signal
    // since the last call, and its message (often empty); clears it.
    bool takeFailure(QString& message);

    // Writes "veradin-cli COMMAND: " and `text` on standard error.
    void complain(const QString& text) const;

private:
    const char* m_command;
    QScopedPointer<QCoreApplication> m_application;
    bool m_engineInitialized = false;
    QScopedPointer<Player> m_player;
    bool m_failed = false;
    QString m_failure;
};
