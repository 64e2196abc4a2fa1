#pragma once

#include <QByteArray>
#include <QString>

// The playback engine library's lifetime as the start-up sequence sees it: one
// initialisation before any Player exists and one shutdown after the last one
// is gone. An interface so that start-up can be driven with an engine that
// refuses to start. All operations run on the thread that entered the process.
class EngineLibrary {
public:
    virtual ~EngineLibrary() = default;

    // Initialises the engine; an empty path means no log file. Returns the
    // engine's result code (0 on success).
    virtual int initialize(const QByteArray& logFileUtf8) = 0;

    // Undoes one successful initialize.
    virtual void shutdown() = 0;

    // The engine's name for a result code, for the log.
    virtual QString codeString(int code) const = 0;
};
