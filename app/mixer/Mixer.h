#pragma once

#include <QList>
#include <QObject>

class MixerElement;

// The channels of the open recording, one MixerElement each in channel order.
// Owns its elements. Everything runs on the user-interface thread; a volume
// written to an element is reported synchronously through volumeChanged.
class Mixer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> model READ model NOTIFY modelChanged)

public:
    explicit Mixer(QObject* parent = nullptr);
    ~Mixer() override;

    // A copy of the element list; the Mixer keeps ownership.
    QList<QObject*> model() const;

    // Deletes every element. Emits nothing: the filler emits modelChanged once.
    void clear();

    // Appends an element for the engine's channel index with its UTF-8 name.
    // Emits nothing either.
    void addElement(int index, const char* nameUtf8);

Q_SIGNALS:
    void modelChanged();
    void volumeChanged(int index, double value);

private:
    QList<MixerElement*> m_elements;
};
