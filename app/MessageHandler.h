#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QtGlobal>

// The program's log: one line per message of the program and of Qt on
// standard output, "QT: time | level | (file:line @ function) text". Safe on
// any thread: each message is formatted first and written in one call.
class MessageHandler {
public:
    // Installs the handler for the whole process.
    static void install();

    // The line for one message, with its line feed.
    static QByteArray formatLine(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message, const QTime& time);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
