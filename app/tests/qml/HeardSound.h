#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "MonitorRecording.h"

// What the paced sink played while a window test ran, recorded from its
// monitor, and the media time heard at a given moment. One instance, used on
// the user-interface thread; QML reaches it as `heard`.
class HeardSound : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~HeardSound() override;

    // Starts recording (asking for a large latency, so that the sink keeps
    // its own timing) and waits until it runs; false when it cannot.
    Q_INVOKABLE bool record();
    // Monotonic milliseconds: the clock of the moments below.
    Q_INVOKABLE double now() const;
    // Ends the recording. The sound was silenced (paused) at `silencedAt`,
    // which dates the last stretch of sound; returns the media time (ms) of
    // `referenceRaw` (mono 48 kHz floats) heard at `moment` in that stretch,
    // or where it begins when `moment` came before it; -1 when the stretch
    // is not found within 2 s of `expected` (ms).
    Q_INVOKABLE double heardAt(const QString& referenceRaw, double moment, double silencedAt,
                               double expected);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MonitorSound::MonitorRecording> m_recording;
};
