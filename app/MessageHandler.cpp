/*
 * Sends every Qt and program message to standard output as one formatted line. install makes
 * handle the process-wide handler, and handle builds the line with formatLine before writing it.
 */
#include "MessageHandler.h"

#include <cstdio>

namespace {

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtWarningMsg:
        return "Warn";
    case QtCriticalMsg:
        return "Crit";
    case QtFatalMsg:
        return "Fatal";
    case QtInfoMsg:
        return "Info";
    }
    // Reached for a message type outside the five listed.
    return "Unknown";
}

} // namespace

void MessageHandler::install() {
    qInstallMessageHandler(&MessageHandler::handle);
}

QByteArray MessageHandler::formatLine(QtMsgType type, const QMessageLogContext& context,
                                      const QString& message, const QTime& time) {
    // Messages raised without a context have no file or function: print them empty.
    const QByteArray line =
        "QT: " + time.toString(QStringLiteral("HH:mm:ss:zzz")).toLocal8Bit() + " | " +
        levelName(type) + " | (" + (context.file != nullptr ? context.file : "") + ':' +
        QByteArray::number(context.line) + " @ " +
        (context.function != nullptr ? context.function : "") + ") " + message.toUtf8() + '\n';
    return line;
}

void MessageHandler::handle(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    const QByteArray line = formatLine(type, context, message, QTime::currentTime());
    // The whole line goes out in one fwrite, and the flush shows it at once, before a possible
    // crash.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
