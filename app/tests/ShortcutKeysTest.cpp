// The window's shortcut keys: defaults, the user's own keys kept across runs,
// conflicts refused and defaults restored.
#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "ShortcutKeys.h"

class ShortcutKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These names select the QSettings store, so the tests write to their own application's
    // settings.
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Veradin"));
        QCoreApplication::setApplicationName(QStringLiteral("Veradin-Player-Tests"));
    }
    // Clearing the settings before each test makes every test start from the default keys.
    void init() { QSettings().clear(); }

    // assign returns an empty string on success and a Polish message on refusal. The change count
    // is still 1 before the last assign and 2 after it. So assigning the key an action already
    // holds, and each refused assign, emit nothing.
    void ownKeysAreKeptAndConflictsRefused() {
        {
            ShortcutKeys keys;
            QCOMPARE(keys.sequence(QStringLiteral("playPause")), QStringLiteral("Space"));
            QCOMPARE(keys.actions().size(), 19);
            QSignalSpy changed(&keys, &ShortcutKeys::actionsChanged);
            QCOMPARE(keys.assign(QStringLiteral("playPause"), QStringLiteral("F9")), QString());
            QCOMPARE(changed.count(), 1);
            QCOMPARE(keys.assign(QStringLiteral("playPause"), QStringLiteral("F9")), QString());
            // A key another action holds stays with it.
            QCOMPARE(keys.assign(QStringLiteral("replay"), QStringLiteral("ctrl+g")),
                     QStringLiteral("Klawisz Ctrl+G jest już przypisany: Przejdź do czasu"));
            QCOMPARE(keys.sequence(QStringLiteral("replay")), QStringLiteral("R"));
            // Tab is refused for every action, because it is kept for moving through windows and
            // dialogs.
            QCOMPARE(keys.assign(QStringLiteral("replay"), QStringLiteral("Tab")),
                     QStringLiteral("Klawisz Tab służy do poruszania się po oknie i dialogach"));
            QCOMPARE(keys.assign(QStringLiteral("nothing"), QStringLiteral("F2")),
                     QStringLiteral("Nieznany klawisz"));
            // The freed default can go to another action.
            QCOMPARE(keys.assign(QStringLiteral("loop"), QStringLiteral("Space")), QString());
            QCOMPARE(changed.count(), 2);
        }
        // A new instance reads the keys saved by the one above.
        ShortcutKeys again;
        QCOMPARE(again.sequence(QStringLiteral("playPause")), QStringLiteral("F9"));
        QCOMPARE(again.sequence(QStringLiteral("loop")), QStringLiteral("Space"));
        // The snapshot is taken before restoreDefaults, so restore can put the user's keys back.
        // Both calls save their result, as fresh instances show.
        const QVariantMap before = again.snapshot();
        again.restoreDefaults();
        QCOMPARE(again.sequence(QStringLiteral("playPause")), QStringLiteral("Space"));
        QCOMPARE(ShortcutKeys().sequence(QStringLiteral("loop")), QStringLiteral("L"));
        again.restore(before);
        QCOMPARE(ShortcutKeys().sequence(QStringLiteral("playPause")), QStringLiteral("F9"));
    }

    // A settings file edited to give two actions one key: the later loses it.
    void aStoredKeyTakenTwiceIsDropped() {
        QSettings().setValue(QStringLiteral("shortcuts/mute"), QStringLiteral("Space"));
        ShortcutKeys keys;
        // mute falls back to its default M rather than being left without a key.
        QCOMPARE(keys.sequence(QStringLiteral("mute")), QStringLiteral("M"));
        QCOMPARE(keys.sequence(QStringLiteral("playPause")), QStringLiteral("Space"));
    }

    // sequence is the stored text for a key press, and shown is its Polish display form, with
    // arrows drawn as symbols. The keypad modifier is dropped, a lone modifier gives empty text,
    // and Ctrl with Plus gives "Ctrl++".
    void keyPressesAndTheirTexts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("shown");
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << "Space"
                               << "Spacja";
        QTest::newRow("ctrl+down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << "Ctrl+Down"
                                   << "Ctrl+↓";
        QTest::newRow("shift+left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << "Shift+Left"
                                    << "Shift+←";
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5"
                                  << "5";
        QTest::newRow("pedal's F9") << int(Qt::Key_F9) << 0 << "F9"
                                    << "F9";
        QTest::newRow("ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << ""
                                    << "";
        QTest::newRow("ctrl and plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << "Ctrl++"
                                       << "Ctrl++";
    }
    void keyPressesAndTheirTexts() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, sequence);
        QFETCH(QString, shown);
        // Both functions are static, and the display text is derived from the sequence, not from
        // the raw key.
        QCOMPARE(ShortcutKeys::sequenceFor(key, modifiers), sequence);
        QCOMPARE(ShortcutKeys::displayText(sequence), shown);
    }
};

QTEST_GUILESS_MAIN(ShortcutKeysTest)
#include "ShortcutKeysTest.moc"
