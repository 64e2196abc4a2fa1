#include "mixer/Mixer.h"

#include "mixer/MixerElement.h"

Mixer::Mixer(QObject* parent) : QObject(parent) {}

Mixer::~Mixer() {
    clear();
}

QList<QObject*> Mixer::model() const {
    QList<QObject*> copy;
    copy.reserve(m_elements.size());
    for (MixerElement* element : m_elements) {
        copy.append(element);
    }
    return copy;
}

void Mixer::clear() {
    qDeleteAll(m_elements);
    m_elements.clear();
}

void Mixer::addElement(int index, const char* nameUtf8) {
    auto* element = new MixerElement(index, QString::fromUtf8(nameUtf8));
    connect(element, &MixerElement::valueChanged, this,
            [this, element] { Q_EMIT volumeChanged(element->index(), element->value()); });
    m_elements.append(element);
}
