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
    Q_PROPERTY(int soloIndex READ soloIndex NOTIFY soloIndexChanged)

public:
    explicit Mixer(QObject* parent = nullptr);
    ~Mixer() override;

    // A copy of the element list; the Mixer keeps ownership.
    QList<QObject*> model() const;

    // Deletes every element and ends a solo. Emits no modelChanged: the
    // filler emits it once.
    void clear();

    // Appends an element for the engine's channel index with its UTF-8 name
    // and code. Emits nothing either.
    void addElement(int index, const char* nameUtf8, const char* codeUtf8 = "");

    // The channel index playing solo, or -1.
    int soloIndex() const { return m_soloIndex; }

    // The engine's levels of channels 0 to count - 1 (RMS, before volumes
    // and mutes) at the monotonic time nowMs, for the meters and the
    // speaking indicators; channels beyond count keep theirs.
    void showLevels(const float* levels, int count, qint64 nowMs);
    // Nothing is heard (paused, stopped, closed).
    void clearLevels();

public Q_SLOTS:
    // Only this channel is heard; the same channel again ends the solo. The
    // others keep their volumes and are silenced through mutedChanged.
    void toggleSolo(int index);
    // Ends a solo and sets every channel to full volume.
    void restoreAll();

Q_SIGNALS:
    void modelChanged();
    void volumeChanged(int index, double value);
    // A channel to mute or unmute in the engine (solo), not a volume change.
    void mutedChanged(int index, bool muted);
    void soloIndexChanged();

private:
    void setSolo(int index);

    QList<MixerElement*> m_elements;
    int m_soloIndex = -1;
};
