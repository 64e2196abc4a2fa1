#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class Details;

// One open annotation or transcript file as the filter dialog shows it: its
// name, its colour (derived from the name) and its visibility switch, and for
// transcripts the transcript's details. Lives on the user-interface thread;
// the manager owns it.
class Filter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    // Switched by the manager (Annotations::setHidden) together with the
    // file's entries.
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(Details* details READ details CONSTANT)

public:
    // Computes the colour from `name`. A non-null `details` becomes a child of
    // the filter and is deleted with it.
    explicit Filter(const QString& name, Details* details = nullptr, QObject* parent = nullptr);

    // The colour of a file name: HSL from the FNV-1a hash of the name's bytes
    // in the local 8-bit encoding.
    static QColor colorOf(const QString& name);

    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    bool hidden() const { return m_hidden; }
    Details* details() const { return m_details; }

    // Emits hiddenChanged() only on a change.
    void setHidden(bool hidden);

Q_SIGNALS:
    void nameChanged();
    void colorChanged();
    void hiddenChanged();

private:
    QString m_name;
    QColor m_color;
    bool m_hidden = false;
    Details* m_details = nullptr;
};
