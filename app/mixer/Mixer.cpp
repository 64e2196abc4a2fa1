/*
 * Keeps the channels' MixerElement objects, which it owns, and turns their changes into signals
 * for the engine. Each element's valueChanged is forwarded as volumeChanged with its channel
 * index. A solo change walks every element and emits mutedChanged only for those whose silenced
 * flag flips. The list is filled by clear followed by addElement calls, after which the caller
 * emits modelChanged; showLevels and clearLevels hand levels to the elements by list position.
 */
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
    // Deleting the elements also ends the connections made in addElement, so no volumeChanged can
    // come from a deleted element.
    qDeleteAll(m_elements);
    m_elements.clear();
    if (m_soloIndex != -1) {
        m_soloIndex = -1;
        Q_EMIT soloIndexChanged();
    }
}

void Mixer::addElement(int index, const char* nameUtf8, const char* codeUtf8) {
    auto* element =
        new MixerElement(index, QString::fromUtf8(nameUtf8), QString::fromUtf8(codeUtf8));
    connect(element, &MixerElement::valueChanged, this,
            [this, element] { Q_EMIT volumeChanged(element->index(), element->value()); });
    m_elements.append(element);
}

void Mixer::toggleSolo(int index) {
    // Example: with soloIndex 2, toggleSolo(2) calls setSolo(-1) and toggleSolo(1) calls
    // setSolo(1).
    setSolo(index == m_soloIndex ? -1 : index);
}

void Mixer::restoreAll() {
    setSolo(-1);
    for (MixerElement* element : m_elements) {
        element->setValue(1.0);
    }
}

void Mixer::setSolo(int index) {
    if (index == m_soloIndex) {
        return;
    }
    m_soloIndex = index;
    for (MixerElement* element : m_elements) {
        // With no solo (-1) nothing is silenced; otherwise every element but the solo one is.
        // Example: solo 2 among channels 0 to 3 silences 0, 1 and 3.
        const bool silenced = index != -1 && element->index() != index;
        // Comparing first limits mutedChanged to elements that actually flip: moving the solo from
        // 2 to 1 emits two signals, not three.
        if (silenced != element->silenced()) {
            element->setSilenced(silenced);
            Q_EMIT mutedChanged(element->index(), silenced);
        }
    }
    Q_EMIT soloIndexChanged();
}

void Mixer::showLevels(const float* levels, int count, qint64 nowMs) {
    // levels[i] goes to the i-th element; elements at or beyond count keep their level, and extra
    // levels beyond the list are not read.
    const int shown = qMin(count, m_elements.size());
    for (int i = 0; i < shown; ++i) {
        m_elements[i]->showLevel(levels[i], nowMs);
    }
}

void Mixer::clearLevels() {
    for (MixerElement* element : m_elements) {
        element->clearLevel();
    }
}
