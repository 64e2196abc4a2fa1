/*
 * Holds the fixed list of actions with their default keys, overlaid by the user's keys from the
 * "shortcuts" settings group. The constructor loads the keys, assign checks and changes one, and
 * restoreDefaults and restore reset them. store writes only the keys that differ from the defaults
 * and then signals QML. Keys are compared in Qt's portable text form after normalising.
 */
#include "ShortcutKeys.h"

#include <QKeySequence>
#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("shortcuts");

// The dialogs' and the Tab order's own keys.
const char* const kReserved[] = {"Tab", "Shift+Tab", "Backtab", "Shift+Backtab",
                                 "Esc", "Return",    "Enter"};

// The same key however it was written.
QString normalized(const QString& sequence) {
    // Parsing and printing back gives one spelling per key, so stored, typed and default keys
    // compare equal. An empty text stays empty.
    return QKeySequence(sequence, QKeySequence::PortableText).toString(QKeySequence::PortableText);
}

} // namespace

ShortcutKeys::ShortcutKeys(QObject* parent) : QObject(parent) {
    // clang-format off
    m_actions = {
        {QStringLiteral("playPause"), QStringLiteral("Odtwarzanie / pauza"), QStringLiteral("Space"), {}},
        {QStringLiteral("back10"), QStringLiteral("Przewiń w tył o 10 s"), QStringLiteral("Left"), {}},
        {QStringLiteral("forward10"), QStringLiteral("Przewiń do przodu o 10 s"), QStringLiteral("Right"), {}},
        {QStringLiteral("back2"), QStringLiteral("Przewiń w tył o 2 s"), QStringLiteral("Shift+Left"), {}},
        {QStringLiteral("forward2"), QStringLiteral("Przewiń do przodu o 2 s"), QStringLiteral("Shift+Right"), {}},
        {QStringLiteral("replay"), QStringLiteral("Powtórz ostatnie sekundy"), QStringLiteral("R"), {}},
        {QStringLiteral("loop"), QStringLiteral("Pętla A–B: początek, koniec, usuń"), QStringLiteral("L"), {}},
        {QStringLiteral("goTo"), QStringLiteral("Przejdź do czasu"), QStringLiteral("Ctrl+G"), {}},
        {QStringLiteral("nextEntry"), QStringLiteral("Następny wpis listy"), QStringLiteral("Ctrl+Down"), {}},
        {QStringLiteral("previousEntry"), QStringLiteral("Poprzedni wpis listy"), QStringLiteral("Ctrl+Up"), {}},
        {QStringLiteral("openRecording"), QStringLiteral("Otwórz nagranie"), QStringLiteral("Ctrl+O"), {}},
        {QStringLiteral("addNote"), QStringLiteral("Dodaj adnotację w bieżącym momencie"), QStringLiteral("Ctrl+N"), {}},
        {QStringLiteral("search"), QStringLiteral("Szukaj w adnotacjach"), QStringLiteral("Ctrl+F"), {}},
        {QStringLiteral("print"), QStringLiteral("Drukuj adnotacje"), QStringLiteral("Ctrl+P"), {}},
        {QStringLiteral("speedHalf"), QStringLiteral("Szybkość x0.5"), QStringLiteral("1"), {}},
        {QStringLiteral("speedNormal"), QStringLiteral("Szybkość x1"), QStringLiteral("2"), {}},
        {QStringLiteral("speedDouble"), QStringLiteral("Szybkość x2"), QStringLiteral("3"), {}},
        {QStringLiteral("mute"), QStringLiteral("Wycisz / włącz dźwięk"), QStringLiteral("M"), {}},
        {QStringLiteral("help"), QStringLiteral("Skróty klawiszowe"), QStringLiteral("F1"), {}},
    };
    // clang-format on
    QSettings settings;
    settings.beginGroup(kGroup);
    for (Action& action : m_actions) {
        // Every action starts from its default, so one missing from the settings keeps it.
        action.sequence = action.defaultSequence;
        const QString stored = normalized(settings.value(action.id).toString());
        if (stored.isEmpty()) {
            continue;
        }
        // A stored key that another action holds already (an edited
        // settings file) is dropped rather than shared.
        bool taken = false;
        // The comparison is against the keys settled so far. Earlier actions hold their final key
        // and later ones are still empty. Example: a stored "Space" for back10 finds playPause
        // holding Space, so back10 keeps Left.
        for (const Action& other : m_actions) {
            taken = taken || (&other != &action && normalized(other.sequence) == stored);
        }
        if (!taken) {
            action.sequence = stored;
        }
    }
}

// The keys entry is displayText of the current key, for example "Ctrl+↓" for nextEntry.
QVariantList ShortcutKeys::actions() const {
    QVariantList list;
    for (const Action& action : m_actions) {
        list.append(QVariantMap{{QStringLiteral("id"), action.id},
                                {QStringLiteral("text"), action.text},
                                {QStringLiteral("sequence"), action.sequence},
                                {QStringLiteral("keys"), displayText(action.sequence)},
                                {QStringLiteral("defaultSequence"), action.defaultSequence}});
    }
    return list;
}

ShortcutKeys::Action* ShortcutKeys::find(const QString& id) {
    for (Action& action : m_actions) {
        if (action.id == id) {
            return &action;
        }
    }
    return nullptr;
}

// A separate loop instead of find, because find is not const.
QString ShortcutKeys::sequence(const QString& id) const {
    for (const Action& action : m_actions) {
        if (action.id == id) {
            return action.sequence;
        }
    }
    return QString();
}

QString ShortcutKeys::assign(const QString& id, const QString& sequence) {
    Action* action = find(id);
    const QString key = normalized(sequence);
    // An unknown id and an empty or unparsable key give the same message.
    if (action == nullptr || key.isEmpty()) {
        return QStringLiteral("Nieznany klawisz");
    }
    for (const char* reserved : kReserved) {
        if (key == normalized(QLatin1String(reserved))) {
            return QStringLiteral("Klawisz %1 służy do poruszania się po oknie i dialogach")
                .arg(displayText(key));
        }
    }
    for (const Action& other : m_actions) {
        // Example: assign("mute", "Ctrl+G") finds goTo holding Ctrl+G and returns the message with
        // "Ctrl+G" and goTo's label. Assigning an action the key it already holds returns empty
        // and writes nothing.
        if (normalized(other.sequence) == key) {
            if (&other == action) {
                return QString();
            }
            return QStringLiteral("Klawisz %1 jest już przypisany: %2")
                .arg(displayText(key), other.text);
        }
    }
    // Stored in normalised form, so later comparisons and the settings file use one spelling.
    action->sequence = key;
    store();
    return QString();
}

void ShortcutKeys::restoreDefaults() {
    for (Action& action : m_actions) {
        action.sequence = action.defaultSequence;
    }
    store();
}

QVariantMap ShortcutKeys::snapshot() const {
    QVariantMap keys;
    for (const Action& action : m_actions) {
        keys.insert(action.id, action.sequence);
    }
    return keys;
}

// An id missing from keys falls back to its default. The values are taken as given, without the
// reserved and clash checks that assign makes.
void ShortcutKeys::restore(const QVariantMap& keys) {
    for (Action& action : m_actions) {
        action.sequence = keys.value(action.id, action.defaultSequence).toString();
    }
    store();
}

void ShortcutKeys::store() {
    QSettings settings;
    settings.beginGroup(kGroup);
    for (const Action& action : m_actions) {
        // A key equal to the default is removed from the settings rather than written, so a
        // changed default later applies to that user too.
        if (action.sequence == action.defaultSequence) {
            settings.remove(action.id);
        } else {
            settings.setValue(action.id, action.sequence);
        }
    }
    // Emitted after every store, even when no key changed.
    Q_EMIT actionsChanged();
}

QString ShortcutKeys::sequenceFor(int key, int modifiers) {
    // A press of a modifier alone, or of an unrecognised key, gives no sequence yet, so the dialog
    // waits for a real key.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_unknown:
    case 0:
        return QString();
    default:
        break;
    }
    // Only Shift, Ctrl, Alt and Meta are kept; any other modifier bits of the event are dropped.
    // Example: Key_G with ControlModifier gives "Ctrl+G".
    const int kept =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeySequence(key | kept).toString(QKeySequence::PortableText);
}

QString ShortcutKeys::displayText(const QString& sequence) {
    static const QPair<QString, QString> kNames[] = {
        {QStringLiteral("Space"), QStringLiteral("Spacja")},
        {QStringLiteral("Left"), QStringLiteral("←")},
        {QStringLiteral("Right"), QStringLiteral("→")},
        {QStringLiteral("Up"), QStringLiteral("↑")},
        {QStringLiteral("Down"), QStringLiteral("↓")},
        {QStringLiteral("PgUp"), QStringLiteral("Page Up")},
        {QStringLiteral("PgDown"), QStringLiteral("Page Down")},
        {QStringLiteral("Del"), QStringLiteral("Delete")},
        {QStringLiteral("Ins"), QStringLiteral("Insert")},
    };
    // Example: "Ctrl+Left" gives ["Ctrl", "Left"] and then "Ctrl+←".
    QStringList parts = sequence.split(QLatin1Char('+'));
    // "Ctrl++": the key itself is "+".
    if (sequence.endsWith(QLatin1String("++"))) {
        // "Ctrl++" splits into ["Ctrl", "", ""]. The two empty parts become one "+" part, so the
        // key is not left as an empty part.
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    for (QString& part : parts) {
        for (const auto& name : kNames) {
            if (part == name.first) {
                part = name.second;
            }
        }
    }
    return parts.join(QLatin1Char('+'));
}
