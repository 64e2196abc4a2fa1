/*
 * Installs a Qt message handler that discards every log message.
 */
#include "FuzzQuietLog.h"

#include <QtGlobal>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void silenceQtLog() {
    qInstallMessageHandler(dropMessage);
}
