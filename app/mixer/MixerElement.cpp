#include "mixer/MixerElement.h"

MixerElement::MixerElement(int index, const QString& name, QObject* parent)
    : QObject(parent), m_index(index), m_name(name) {}

void MixerElement::setValue(double value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    Q_EMIT valueChanged();
}
