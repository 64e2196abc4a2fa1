#include "StartupConfig.h"

#include <QSettings>

// toInt sets m_valid to false when the value is not an integer. A missing key yields the default
// 0, which converts, so it counts as valid.
StartupConfig::StartupConfig(const QString& path) {
    const QSettings settings(path, QSettings::IniFormat);
    m_phraseMaxLength = settings.value(QStringLiteral("phraseMaxLength"), 0).toInt(&m_valid);
}
