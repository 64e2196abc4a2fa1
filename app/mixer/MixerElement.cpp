#include "mixer/MixerElement.h"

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
