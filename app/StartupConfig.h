#pragma once

#include <QString>

// The start-up configuration file "config.ini" in the working directory, read
// once on the user-interface thread before the window is loaded.
class StartupConfig {
public:
    // Reads the file at path (INI format). A missing file or key gives 0.
    explicit StartupConfig(const QString& path = QStringLiteral("config.ini"));

    // False when phraseMaxLength is present but not an integer.
    bool isValid() const { return m_valid; }
    // The longest stretch of a transcript entry shown as one entry, seconds.
    int phraseMaxLength() const { return m_phraseMaxLength; }

private:
    int m_phraseMaxLength = 0;
    bool m_valid = false;
};
