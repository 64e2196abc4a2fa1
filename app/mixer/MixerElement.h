#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// One audio channel of the open recording: the engine's channel index, its
// name and the volume the user set. Lives on the user-interface thread; owned
// by the Mixer.
class MixerElement : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(bool silenced READ silenced NOTIFY silencedChanged)
    Q_PROPERTY(double meter READ meter NOTIFY levelChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY speakingChanged)

public:
    // A channel at or above this level (RMS, -40 dBFS) is speaking.
    static constexpr double kSpeakingLevel = 0.01;
    // It stays lit this long after its level falls, so that the pauses
    // between words do not make it flicker.
    static constexpr qint64 kSpeakingHoldMs = 600;
    // The meter's scale: -60 dBFS to 0 dBFS.
    static constexpr double kMeterFloorDb = -60.0;

    MixerElement(int index, const QString& name, const QString& code = QString(),
                 QObject* parent = nullptr);

    int index() const { return m_index; }
    double value() const { return m_value; }
    QString name() const { return m_name; }
    // The channel's short code ("SED"), shown beside its name.
    QString code() const { return m_code; }
    // True while another channel plays solo; the volume is kept meanwhile.
    bool silenced() const { return m_silenced; }
    // The channel's level on the meter's scale, 0.0 (-60 dBFS or less) to 1.0.
    double meter() const { return m_meter; }
    // Whether the channel speaks now (see kSpeakingLevel, kSpeakingHoldMs).
    bool speaking() const { return m_speaking; }

    // Emits valueChanged() only for a value that differs (NaN always differs).
    void setValue(double value);
    // Emits silencedChanged() only on a change.
    void setSilenced(bool silenced);
    // The engine's level (RMS, 0.0 to 1.0, before volumes and mutes) at the
    // monotonic time nowMs. Emits levelChanged() and speakingChanged() only
    // on a change.
    void showLevel(double level, qint64 nowMs);
    // Nothing is heard: the meter falls to 0 and the channel goes dark at once.
    void clearLevel();

Q_SIGNALS:
    // Declared for QML; index and name never change.
    void indexChanged();
    void valueChanged();
    void nameChanged();
    void silencedChanged();
    void levelChanged();
    void speakingChanged();

private:
    const int m_index;
    double m_value = 1.0;
    const QString m_name;
    const QString m_code;
    bool m_silenced = false;
    double m_meter = 0.0;
    bool m_speaking = false;
    // When the level last reached kSpeakingLevel; none yet when negative.
    qint64 m_lastLoudMs = -1;
};
