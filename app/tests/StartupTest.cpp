// The start-up sequence driven in this process: configuration errors, the
// engine's log file, the log line format, and an engine that fails to start.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "ApplicationStartup.h"
#include "MessageHandler.h"
#include "StdoutCapture.h"
#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"

// A category whose name starts with "qt.", used only at the end of the normal-start test, where
// its line must be absent from standard output while the program's own qDebug line is present.
Q_LOGGING_CATEGORY(qtInternals, "qt.veradin.test")

namespace {

// The real engine library, counting its calls; or one that refuses to start.
class CountingEngine : public EngineLibrary {
public:
    // With the default refusal of 0 every call reaches the real library; any other value becomes
    // the result of initialize, and the real library is then never initialized.
    explicit CountingEngine(int refusal = 0) : m_refusal(refusal) {}
    int initialize(const QByteArray& logFile) override {
        ++initializations;
        return m_refusal != 0 ? m_refusal : m_real.initialize(logFile);
    }
    // Forwards unconditionally; the failing-engine test expects start-up not to call this at all
    // after a refused initialize.
    void shutdown() override {
        ++shutdowns;
        m_real.shutdown();
    }
    QString codeString(int code) const override { return m_real.codeString(code); }

    // Read after run() returns: a normal start must show one initialization and one shutdown.
    int initializations = 0;
    int shutdowns = 0;

private:
    VeradinEngineLibrary m_real;
    int m_refusal;
};

// Runs check every 20 ms of the event loop, at most 15 s, until it returns
// true or the guard is destroyed.
void whenReady(QObject* guard, std::function<bool()> check) {
    // Parented to guard, a QObject on the calling test's stack, so the timer and its checks end
    // when that test returns even if check never succeeded.
    auto* timer = new QTimer(guard);
    timer->setInterval(20);
    int ticks = 0;
    // ticks is captured by value into a mutable lambda, so the counter lives in the connection;
    // 750 ticks of 20 ms give the 15 s limit.
    QObject::connect(timer, &QTimer::timeout, [timer, check, ticks]() mutable {
        // check runs before the counter moves, so a success on any tick stops the timer; otherwise
        // it stops on the 751st failing tick.
        if (check() || ++ticks > 750) {
            timer->stop();
        }
    });
    timer->start();
}

// The first top-level Qt Quick window, or null; after run() the tests expect null, meaning
// start-up closed its window or never made one.
QQuickWindow* mainWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            return quick;
        }
    }
    return nullptr;
}

// QVERIFY returns from this helper only, so a failed open is recorded and the calling test carries
// on; the file is closed when QFile goes out of scope.
void writeConfig(const QDir& directory, const QByteArray& content) {
    QFile file(directory.filePath(QStringLiteral("config.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Each test drives the whole start-up through ApplicationStartup::run on the application object
// that QTEST_MAIN creates, so the message handler and windows are the program's own.
class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The renderer probe would start this test program again; the video
    // path's choice has tests of its own.
    void initTestCase() { qputenv("VERADIN_VIDEO_PATH", "opengl"); }

    // Runs before every test function: all of them work in the same temporary directory, and
    // removing config.ini keeps a file written by an earlier test from reaching the next.
    void init() {
        QVERIFY(m_directory.isValid());
        QDir::setCurrent(m_directory.path());
        QFile::remove(QStringLiteral("config.ini"));
    }

    // Each message type maps to its label in "QT: hh:mm:ss:zzz | label | (file:line @ function)
    // text\n"; 17 is no QtMsgType value and must give Unknown, and the Polish text checks that the
    // message comes out as UTF-8.
    void logLineFormat_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("debug") << int(QtDebugMsg)
                               << QByteArray("QT: 09:05:03:007 | Debug | (Player.cpp:42 @ void "
                                             "f()) zażółć\n");
        QTest::newRow("warning") << int(QtWarningMsg)
                                 << QByteArray("QT: 09:05:03:007 | Warn | (Player.cpp:42 @ void "
                                               "f()) zażółć\n");
        QTest::newRow("critical") << int(QtCriticalMsg)
                                  << QByteArray("QT: 09:05:03:007 | Crit | (Player.cpp:42 @ void "
                                                "f()) zażółć\n");
        QTest::newRow("fatal") << int(QtFatalMsg)
                               << QByteArray("QT: 09:05:03:007 | Fatal | (Player.cpp:42 @ void "
                                             "f()) zażółć\n");
        QTest::newRow("info") << int(QtInfoMsg)
                              << QByteArray("QT: 09:05:03:007 | Info | (Player.cpp:42 @ void "
                                            "f()) zażółć\n");
        QTest::newRow("other") << 17
                               << QByteArray("QT: 09:05:03:007 | Unknown | (Player.cpp:42 @ void "
                                             "f()) zażółć\n");
    }
    void logLineFormat() {
        QFETCH(int, type);
        QFETCH(QByteArray, line);
        const QMessageLogContext context("Player.cpp", 42, "void f()", "default");
        QCOMPARE(MessageHandler::formatLine(static_cast<QtMsgType>(type), context,
                                            QStringLiteral("zażółć"), QTime(9, 5, 3, 7)),
                 line);
        const QMessageLogContext none;
        QCOMPARE(MessageHandler::formatLine(QtDebugMsg, none, QStringLiteral("x"), QTime(0, 0)),
                 QByteArray("QT: 00:00:00:000 | Debug | (:0 @ ) x\n"));
    }

    // Arguments starting with '-' are skipped and only the first remaining one counts; an empty
    // expected path means no recording is named.
    void theCommandLineNamesTheFirstArgumentNotAnOption_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("recording");
        const QString program = QStringLiteral("veradin-player-gui");
        QTest::newRow("nothing") << QStringList{program} << QString();
        QTest::newRow("a sole option") << QStringList{program, QStringLiteral("-x")} << QString();
        QTest::newRow("option then recording")
            << QStringList{program, QStringLiteral("-x"), QStringLiteral("/nagrania/a.ogg")}
            << QStringLiteral("/nagrania/a.ogg");
        QTest::newRow("the first of two")
            << QStringList{program, QStringLiteral("/a.ogg"), QStringLiteral("/b.ogg")}
            << QStringLiteral("/a.ogg");
        // A relative name is resolved against the working directory; the '#' and the space must
        // come back unchanged through toLocalFile, so the argument is taken as a path and not as a
        // URL with a fragment.
        QTest::newRow("relative, from the working directory")
            << QStringList{program, QStringLiteral("sala #2.ogg")}
            << QDir::current().absoluteFilePath(QStringLiteral("sala #2.ogg"));
    }
    void theCommandLineNamesTheFirstArgumentNotAnOption() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, recording);
        const std::optional<QUrl> named = ApplicationStartup::recordingArgument(arguments);
        QCOMPARE(named.has_value(), !recording.isEmpty());
        if (named) {
            QCOMPARE(named->toLocalFile(), recording);
        }
    }

    // A non-numeric phraseMaxLength makes the configuration unreadable: the test expects a warning
    // box, exit code 1, one engine shutdown and no main window left.
    void anUnreadableConfigurationShowsTheWarningAndEndsWith1() {
        writeConfig(QDir::current(), "phraseMaxLength=abc\n");
        CountingEngine engine;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QObject guard;
        // The box is modal and runs its own event loop, in which this timer keeps firing; the
        // check records what the box shows and clicks Close, which lets run() go on.
        whenReady(&guard, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return false;
            }
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Close)->click();
            return true;
        });
        QCOMPARE(ApplicationStartup(engine).run(*qApp), 1);
        QCOMPARE(title, QStringLiteral("Błąd aplikacji"));
        QCOMPARE(text, QStringLiteral("Błąd odczytu pliku konfiguracji: config.ini"));
        QCOMPARE(icon, QMessageBox::Warning);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Close));
        QCOMPARE(engine.shutdowns, 1);
        QVERIFY(mainWindow() == nullptr);
    }

    void aNormalStartShowsTheWindowLogsAndEndsWith0_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("phraseMaxLength");
        // Both a missing file and an explicit 0 must leave phraseMaxLength at 0.
        QTest::newRow("no config.ini") << QByteArray() << 0;
        QTest::newRow("phraseMaxLength 0") << QByteArray("phraseMaxLength=0\n") << 0;
        QTest::newRow("phraseMaxLength 30") << QByteArray("phraseMaxLength=30\n") << 30;
    }
    void aNormalStartShowsTheWindowLogsAndEndsWith0() {
        QFETCH(QByteArray, config);
        QFETCH(int, phraseMaxLength);
        if (!config.isEmpty()) {
            writeConfig(QDir::current(), config);
        }
        CountingEngine engine;
        int seenLength = -1;
        QObject guard;
        // Waits for the window and its Player, reads the loaded phraseMaxLength, writes one line
        // through the default category and one through qtInternals, then quits the event loop so
        // run() returns.
        whenReady(&guard, [&] {
            QQuickWindow* window = mainWindow();
            if (window == nullptr || window->findChild<Player*>() == nullptr) {
                return false;
            }
            seenLength = window->findChild<Player*>()->phraseMaxLength();
            qDebug() << "the program's own line";
            qCDebug(qtInternals) << "a line of Qt's own";
            QCoreApplication::quit();
            return true;
        });
        // The capture spans the whole run so every line the message handler writes to standard
        // output is collected; finish() restores standard output before the checks.
        StdoutCapture capture;
        const int result = ApplicationStartup(engine).run(*qApp);
        const QByteArray output = capture.finish();

        QCOMPARE(result, 0);
        QCOMPARE(seenLength, phraseMaxLength);
        QCOMPARE(engine.initializations, 1);
        QCOMPARE(engine.shutdowns, 1);
        QVERIFY(mainWindow() == nullptr);

        // Every nonempty output line must be in the message handler's format, with one of the
        // labels formatLine produces.
        const QRegularExpression format(QStringLiteral(
            R"(^QT: \d\d:\d\d:\d\d:\d\d\d \| (Debug|Warn|Crit|Fatal|Info|Unknown) \| \(.*:\d+ @ .*\) .*$)"));
        const QList<QByteArray> lines = output.split('\n');
        QVERIFY(lines.size() > 1);
        bool ownLine = false;
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) {
                continue;
            }
            QVERIFY2(format.match(QString::fromUtf8(line)).hasMatch(), line.constData());
            QVERIFY2(!line.contains("a line of Qt's own"), line.constData());
            // The program's own qDebug line is expected with an empty context, written as "(:0 @
            // )".
            ownLine = ownLine || line.endsWith("| (:0 @ ) the program's own line");
        }
        QVERIFY2(ownLine, output.constData());

        // The engine's log file sits in the application's local data directory; comparing it with
        // XDG_DATA_HOME checks that the identity set at start-up yields the Veradin/Veradin-Player
        // directories.
        const QString log = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                            QStringLiteral("/VeradinPlayer.log");
        QCOMPARE(QDir::cleanPath(log),
                 QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME") +
                                 QStringLiteral("/Veradin/Veradin-Player/VeradinPlayer.log")));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The engine records the start of its session in that file.
        QVERIFY(file.readAll().contains("[Player session] | Initialized player session."));
    }

    // The configuration is unreadable here too, yet no box may appear: the refused engine start
    // has to end the run before any configuration warning is shown.
    void anEngineThatFailsToStartEndsWith1WithoutAWindow() {
        writeConfig(QDir::current(), "phraseMaxLength=abc\n");
        CountingEngine engine(-1);
        // A box would run an event loop of its own: close it and note it.
        bool boxShown = false;
        QObject guard;
        whenReady(&guard, [&] {
            if (auto* widget = QApplication::activeModalWidget()) {
                boxShown = true;
                widget->close();
            }
            return boxShown;
        });
        StdoutCapture capture;
        const int result = ApplicationStartup(engine).run(*qApp);
        const QByteArray output = capture.finish();
        QCOMPARE(result, 1);
        QVERIFY(!boxShown);
        QVERIFY(mainWindow() == nullptr);
        // A refused initialize is not followed by a shutdown.
        QCOMPARE(engine.shutdowns, 0);
        // The failure is logged by the name codeString gives, with or without the quotes that
        // QDebug puts around a QString.
        QVERIFY2(output.contains("| (:0 @ ) \"VDN_ERROR_INITIALIZATION_FAILED\"") ||
                     output.contains("| (:0 @ ) VDN_ERROR_INITIALIZATION_FAILED"),
                 output.constData());
    }

private:
    // Shared by all test functions and removed together with the test object.
    QTemporaryDir m_directory;
};

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
