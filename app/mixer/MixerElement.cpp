/*
 * Holds one channel's volume, solo silencing and live level, emitting each change signal only when
 * the stored value really changes. showLevel turns a linear RMS level into dB, maps it onto the
 * meter's -60 to 0 dB scale and keeps speaking lit for a hold time after the last loud level;
 * clearLevel resets both at once.
 */
#include "mixer/MixerElement.h"

#include <cmath>

MixerElement::MixerElement(int index, const QString& name, const QString& code, QObject* parent)
    : QObject(parent), m_index(index), m_name(name), m_code(code) {}

void MixerElement::setValue(double value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    Q_EMIT valueChanged();
}

void MixerElement::setSilenced(bool silenced) {
    if (silenced == m_silenced) {
        return;
    }
    m_silenced = silenced;
    Q_EMIT silencedChanged();
}

void MixerElement::showLevel(double level, qint64 nowMs) {
    // Example: 0.5 gives about -6.02 dB and a meter of 1 - (-6.02 / -60) ≈ 0.90; 0.0005 gives
    // about -66 dB, which qBound clamps to 0.
    const double db = level > 0.0 ? 20.0 * std::log10(level) : kMeterFloorDb;
    const double meter = qBound(0.0, 1.0 - db / kMeterFloorDb, 1.0);
    if (meter != m_meter) {
        m_meter = meter;
        Q_EMIT levelChanged();
    }
    if (level >= kSpeakingLevel) {
        m_lastLoudMs = nowMs;
    }
    // Example: loud at 1000 ms, still speaking at 1599, dark at 1600; a negative m_lastLoudMs
    // keeps it dark until a loud level arrives.
    const bool speaking = m_lastLoudMs >= 0 && nowMs - m_lastLoudMs < kSpeakingHoldMs;
    if (speaking != m_speaking) {
        m_speaking = speaking;
        Q_EMIT speakingChanged();
    }
}

void MixerElement::clearLevel() {
    m_lastLoudMs = -1;
    if (m_meter != 0.0) {
        m_meter = 0.0;
        Q_EMIT levelChanged();
    }
    if (m_speaking) {
        m_speaking = false;
        Q_EMIT speakingChanged();
    }
}
