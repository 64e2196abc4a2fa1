#pragma once

#include <QObject>
#include <QString>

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

public:
    MixerElement(int index, const QString& name, const QString& code = QString(),
                 QObject* parent = nullptr);

    int index() const { return m_index; }
    double value() const { return m_value; }
    QString name() const { return m_name; }
    // The channel's short code ("SED"), shown beside its name.
    QString code() const { return m_code; }
    // True while another channel plays solo; the volume is kept meanwhile.
    bool silenced() const { return m_silenced; }

    // Emits valueChanged() only for a value that differs (NaN always differs).
    void setValue(double value);
    // Emits silencedChanged() only on a change.
    void setSilenced(bool silenced);

Q_SIGNALS:
    // Declared for QML; index and name never change.
    void indexChanged();
    void valueChanged();
    void nameChanged();
    void silencedChanged();

private:
    const int m_index;
    double m_value = 1.0;
    const QString m_name;
    const QString m_code;
    bool m_silenced = false;
};
