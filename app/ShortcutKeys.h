#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

// The window's keyboard shortcuts: each action's key, the user's own where
// set (kept in the per-user settings store), the default otherwise. One key
// belongs to one action at most. Created by QML; lives on the user-interface
// thread.
class ShortcutKeys : public QObject {
    Q_OBJECT
    // One map per action, in the order listed: {id, text, sequence (the
    // key in Qt's portable form, as QML's Shortcut takes it), keys (the key
    // as shown to the user), defaultSequence}.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY actionsChanged)

public:
    explicit ShortcutKeys(QObject* parent = nullptr);

    QVariantList actions() const;

    // The key of an action; empty for an unknown one.
    Q_INVOKABLE QString sequence(const QString& id) const;
    // Gives an action the key. Returns an empty text when done (or when the
    // action has it already), else why not, in Polish: the key belongs to
    // another action, or to the dialogs and the Tab order.
    Q_INVOKABLE QString assign(const QString& id, const QString& sequence);
    Q_INVOKABLE void restoreDefaults();
    // Every action's key, to be put back by restore (a cancelled dialog).
    Q_INVOKABLE QVariantMap snapshot() const;
    Q_INVOKABLE void restore(const QVariantMap& keys);
    // The key a key press gives (Qt::Key and Qt::KeyboardModifiers as QML's
    // KeyEvent carries them); empty while only modifiers are held.
    Q_INVOKABLE static QString sequenceFor(int key, int modifiers);
    // A key as the user reads it: "Spacja", "Ctrl+←".
    Q_INVOKABLE static QString displayText(const QString& sequence);

Q_SIGNALS:
    void actionsChanged();

private:
    struct Action {
        QString id;
        QString text;
        QString defaultSequence;
        QString sequence;
    };

    Action* find(const QString& id);
    void store();

    QVector<Action> m_actions;
};
