/*
 * Forwards each engine-interface call to the library's exported functions, passing an empty log
 * file name as a null pointer.
 */
#include "player/VeradinEngineLibrary.h"

#include <veradin_player.h>

int VeradinEngineLibrary::initialize(const QByteArray& logFileUtf8) {
    return vdn_initialize(logFileUtf8.isEmpty() ? nullptr : logFileUtf8.constData());
}

void VeradinEngineLibrary::shutdown() {
    vdn_shutdown();
}

QString VeradinEngineLibrary::codeString(int code) const {
    return QString::fromUtf8(vdn_get_code_string(code));
}
