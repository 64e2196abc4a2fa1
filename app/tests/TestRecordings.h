#pragma once

#include <QString>

// The path of a recording that the fixture generator wrote for the tests.
inline QString fixture(const char* name) {
    return QStringLiteral(VERADIN_FIXTURE_DIR "/") + QLatin1String(name);
}
