// The Player against the real engine and generated recordings, with sound
// going to ALSA's file plugin.
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include "annotations/Filter.h"
#include "mixer/MixerElement.h"
#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"
#include "tests/TestRecordings.h"

namespace {

// Collects the channel names in model order; each entry is cast without a check, so the model must
// hold only MixerElements.
QStringList channelNames(Player& player) {
    QStringList names;
    for (QObject* element : player.mixer()->model()) {
        names.append(static_cast<MixerElement*>(element)->name());
    }
    return names;
}

} // namespace

class PlayerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test needs the engine initialised first; 0 is the success code the test requires.
    void initTestCase() { QCOMPARE(m_engine.initialize(QByteArray()), 0); }
    void cleanupTestCase() { m_engine.shutdown(); }

    // With no file open, the times read as zero strings, the state is closed, the speed is normal
    // and the duration is -1.
    void beforeOpeningNothingIsKnown() {
        Player player;
        QCOMPARE(player.playbackPositionString(), QStringLiteral("00:00:00"));
        QCOMPARE(player.playbackEndString(), QStringLiteral("00:00:00"));
        QCOMPARE(player.playbackState(), Player::STATE_CLOSED);
        QCOMPARE(player.playbackSpeed(), Player::SPEED_NORMAL);
        QCOMPARE(player.playbackDuration(), -1);
    }

    // start is in milliseconds, end is the formatted end time, and channels lists the expected
    // names in model order. The last row's recording begins at 2 s, so its start is 2000 and its
    // end string is 00:00:04.
    void openingFillsTimesAndChannels_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("channels");
        // Thirteen names, one for each channel of both courtroom fixtures, in channel order.
        const QStringList courtroom{
            QStringLiteral("Sędzia"),      QStringLiteral("Ławnik 1"),   QStringLiteral("Ławnik 2"),
            QStringLiteral("Protokolant"), QStringLiteral("Prokurator"), QStringLiteral("Obrońca"),
            QStringLiteral("Oskarżony"),   QStringLiteral("Świadek"),    QStringLiteral("Biegły"),
            QStringLiteral("Pełnomocnik"), QStringLiteral("Powód"),      QStringLiteral("Pozwany"),
            QStringLiteral("Sala")};
        QTest::newRow("ogg speex 13 channels")
            << fixture("speex-courtroom-13ch.ogg") << qint64(0) << "00:00:02" << courtroom;
        QTest::newRow("matroska speex 13 channels and video")
            << fixture("mkv-speex-courtroom-13ch-vp9.mkv") << qint64(0) << "00:00:02" << courtroom;
        QTest::newRow("ogg beginning at 2 s")
            << fixture("ogg-audio-start-2s.ogg") << qint64(2000) << "00:00:04"
            << QStringList{QStringLiteral("Sędzia"), QStringLiteral("Ławnik 1")};
    }
    void openingFillsTimesAndChannels() {
        QFETCH(QString, file);
        QFETCH(qint64, start);
        QFETCH(QString, end);
        QFETCH(QStringList, channels);
        Player player;
        QStringList order;
        // Each call builds a slot that appends its label, so the connections below log the order
        // in which the signals arrive.
        const auto record = [&order](const char* name) {
            return [&order, name] { order.append(QLatin1String(name)); };
        };
        connect(&player, &Player::playbackDurationChanged, this, record("duration"));
        connect(&player, &Player::playbackPositionChanged, this, record("position"));
        connect(&player, &Player::playbackStartChanged, this, record("start"));
        connect(&player, &Player::playbackPositionStringChanged, this, record("position string"));
        connect(&player, &Player::playbackEndStringChanged, this, record("end string"));
        connect(&player, &Player::lastLoadedDirChanged, this, record("directory"));
        QSignalSpy modelChanged(player.mixer(), &Mixer::modelChanged);
        QSignalSpy failed(&player, &Player::openRecordFailed);

        player.openFile(file);

        // Ogg times come from granules: the first sound lies within a block.
        QVERIFY2(qAbs(player.playbackStart() - start) < 50,
                 qPrintable(QString::number(player.playbackStart())));
        // Right after opening, the position sits at the start, not at zero.
        QCOMPARE(player.playbackPosition(), player.playbackStart());
        // Duration is compared with the start time, so the test treats it as an end time on the
        // same scale.
        QVERIFY(player.playbackDuration() > start);
        QCOMPARE(player.playbackEndString(), end);
        QCOMPARE(player.playbackPositionString(), player.msToTimeString(player.playbackStart()));
        QCOMPARE(player.lastLoadedDir(), QFileInfo(file).absolutePath());
        // The signals must come in this exact order. Anything bound to them sees the duration
        // before the position, and the start before the strings derived from it.
        QCOMPARE(order, (QStringList{"duration", "position", "start", "position string",
                                     "end string", "directory"}));
        // One open swaps the whole model at once, rather than adding channels one by one.
        QCOMPARE(modelChanged.count(), 1);
        QCOMPARE(channelNames(player), channels);
        QCOMPARE(failed.count(), 0);
    }

    // Each row gives the recording's name, the companion files created beside it, and the files
    // expected to open, in order. In the first row "_MIXED" is stripped, so "sala" is the base. In
    // the second row the base stops at the first dot, so sala.part2-clerk.xml is ignored. In the
    // last row the lowercase "_mixed" is kept as part of the base.
    void companionFilesAreLookedUpBesideTheRecording_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QStringList>("companions");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("mixed suffix dropped")
            << "sala_MIXED.ogg" << QStringList{"sala-clerk.xml", "sala-judge.xml"}
            << QStringList{"sala-clerk.xml", "sala-judge.xml"};
        QTest::newRow("base name ends at the first dot")
            << "sala.part2.ogg" << QStringList{"sala-clerk.xml", "sala.part2-clerk.xml"}
            << QStringList{"sala-clerk.xml"};
        QTest::newRow("only the judge's file")
            << "rozprawa.ogg" << QStringList{"rozprawa-judge.xml"}
            << QStringList{"rozprawa-judge.xml"};
        QTest::newRow("suffix is case-sensitive")
            << "sala_mixed.ogg" << QStringList{"sala-clerk.xml", "sala_mixed-clerk.xml"}
            << QStringList{"sala_mixed-clerk.xml"};
    }
    void companionFilesAreLookedUpBesideTheRecording() {
        QFETCH(QString, recording);
        QFETCH(QStringList, companions);
        QFETCH(QStringList, opened);
        QTemporaryDir directory;
        // A fresh temporary directory each row keeps QFile::copy from failing on a file that
        // already exists.
        QVERIFY(QFile::copy(fixture("speex-mono.ogg"), directory.filePath(recording)));
        for (const QString& name : companions) {
            QFile file(directory.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each companion file is a valid but empty annotation list, so loading it must not
            // report a failure.
            file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfAnnotation/>\n");
        }
        Player player;
        QSignalSpy failures(player.annotations(), &Annotations::loadAnnotationsFailed);

        player.openFile(directory.filePath(recording));

        QStringList expected;
        for (const QString& name : opened) {
            // Filter names are compared as absolute paths.
            expected.append(QDir(directory.path()).absoluteFilePath(name));
        }
        // Each file opened is a filter named by its path; system files are
        // read-only, so none is offered for adding notes.
        QStringList filters;
        for (QObject* filter : player.annotations()->filterNames()) {
            filters.append(static_cast<Filter*>(filter)->name());
        }
        QCOMPARE(filters, expected);
        QVERIFY(player.annotations()->customAnnotationFilesModel().isEmpty());
        QCOMPARE(failures.count(), 0);
    }

    // A missing file and a file that is not a recording give the same format reason. The
    // 257-channel recording gives the internal-error reason instead.
    void failedOpeningReportsInPolishAndKeepsThePreviousRecording_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        const QString openFile = QStringLiteral("plik nie istnieje lub ma nieobsługiwany format.");
        QTest::newRow("missing file") << fixture("no-such-recording.ogg") << openFile;
        QTest::newRow("not a recording")
            << QStringLiteral(VERADIN_SOURCE_DIR "/README.md") << openFile;
        QTest::newRow("257 channels")
            << fixture("mkv-pcm-257ch.mkv") << QStringLiteral("wewnętrzny błąd odtwarzacza.");
    }
    // A good recording is opened first, so the test can show that a failed second open leaves the
    // channels, duration and directory untouched. The failed open must also emit no model change
    // and exactly one failure message.
    void failedOpeningReportsInPolishAndKeepsThePreviousRecording() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        Player player;
        player.openFile(fixture("speex-courtroom-13ch.ogg"));
        const QStringList channels = channelNames(player);
        const qint64 duration = player.playbackDuration();
        const QString directory = player.lastLoadedDir();
        QSignalSpy failed(&player, &Player::openRecordFailed);
        QSignalSpy modelChanged(player.mixer(), &Mixer::modelChanged);

        player.openFile(file);

        QCOMPARE(failed.count(), 1);
        // The message is a fixed Polish prefix followed by the reason for the code.
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("Otwarcie pliku nie powiodło się: ") + reason);
        QCOMPARE(channelNames(player), channels);
        QCOMPARE(modelChanged.count(), 0);
        QCOMPARE(player.playbackDuration(), duration);
        QCOMPARE(player.lastLoadedDir(), directory);
    }

    // Several codes share a reason: -1 and -4 through -9 are internal errors, -3 and -12 report
    // memory, -10 is the format reason, and -11 is the sound-card reason, with a blank line before
    // its advice.
    void failureReasonForEveryCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        const QString memory = QStringLiteral("brak wystarczającej ilości pamięci.");
        const QString internal = QStringLiteral("wewnętrzny błąd odtwarzacza.");
        QTest::newRow("-1") << -1 << internal;
        QTest::newRow("-2") << -2
                            << QStringLiteral("biblioteka odtwarzacza nie jest zainicjalizowana.");
        QTest::newRow("-3") << -3 << memory;
        QTest::newRow("-4") << -4 << internal;
        QTest::newRow("-5") << -5 << internal;
        QTest::newRow("-6") << -6 << internal;
        QTest::newRow("-7") << -7 << internal;
        QTest::newRow("-8") << -8 << internal;
        QTest::newRow("-9") << -9 << internal;
        QTest::newRow("-10") << -10
                             << QStringLiteral("plik nie istnieje lub ma nieobsługiwany format.");
        QTest::newRow("-11") << -11
                             << QStringLiteral(
                                    "nie wykryto obsługiwanej karty dźwiękowej.\n\nUpewnij się, "
                                    "że karta działa poprawnie oraz sprawdź podłączenie słuchawek "
                                    "lub głośników.");
        QTest::newRow("-12") << -12 << memory;
    }
    // The reason is looked up statically from the code alone; no file is opened.
    void failureReasonForEveryCode() {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QCOMPARE(Player::openFailureReason(code), reason);
    }

    // The direct connection runs the lambda in the thread that emits the signal. Recording
    // QThread::currentThread() therefore shows where the state change came from; a queued
    // connection would always report the test's own thread.
    void theEndOfTheFileArrivesFromTheEngineThread() {
        // Outlive the Player: its destruction announces closed as well.
        QThread* emitter = nullptr;
        QList<Player::State> states;
        Player player;
        connect(
            &player, &Player::playbackStateChanged, &player,
            [&] {
                emitter = QThread::currentThread();
                states.append(player.playbackState());
            },
            Qt::DirectConnection);
        QSignalSpy clears(&player, &Player::frameClear);
        player.openFile(fixture("speex-mono.ogg"));
        player.play();
        auto* timer = player.findChild<QTimer*>(QStringLiteral("positionTimer"));
        // Waits for playback to really start before waiting for it to end.
        QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), 5000);

        // Unpaced sound: the file ends at once; the engine rewinds, announces
        // stopped then paused from its playback thread.
        QTRY_COMPARE_WITH_TIMEOUT(player.playbackState(), Player::STATE_PAUSED, 10000);
        // The final state is paused, so the brief stopped state can only be seen in the states the
        // signal recorded.
        QVERIFY(states.contains(Player::STATE_STOPPED));
        QVERIFY(emitter != QThread::currentThread());
        QVERIFY(clears.count() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
        // The engine rewinds at the end, so the position settles back on the start.
        QTRY_COMPARE_WITH_TIMEOUT(player.playbackPosition(), player.playbackStart(), 5000);
    }

    // After opening, the position already equals the start. Refreshing with nothing playing finds
    // the same value and must emit neither signal, not even once.
    void theSamePositionIsNotAnnouncedAgain() {
        Player player;
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        QSignalSpy positions(&player, &Player::playbackPositionChanged);
        QSignalSpy strings(&player, &Player::playbackPositionStringChanged);
        player.refreshPlaybackPosition();
        player.refreshPlaybackPosition();
        QCOMPARE(positions.count(), 0);
        QCOMPARE(strings.count(), 0);
    }

    // The test requires the debug message for both start - 1 and end + 1; a rejected seek leaves
    // the player paused instead of starting playback.
    void seekIsCheckedAgainstBothEnds() {
        Player player;
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        const qint64 start = player.playbackStart();
        const qint64 end = player.playbackDuration();

        QTest::ignoreMessage(QtDebugMsg, "Seek value exceeds playback duration");
        player.seek(start - 1);
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);
        QTest::ignoreMessage(QtDebugMsg, "Seek value exceeds playback duration");
        player.seek(end + 1);
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);

        // A seek reaches the engine, which answers with playing.
        player.seek(start);
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        player.pause();
        QSignalSpy states(&player, &Player::playbackStateChanged);
        // end itself is inside the allowed range, so this seek reaches the engine, which changes
        // the state.
        player.seek(end);
        QVERIFY(!states.isEmpty());
    }

    // Slider fractions map onto the range from start to duration. With start 0, fraction 0.5 gives
    // duration / 2 and 1.0 gives the end string. For the file beginning at 2 s, fraction 0 gives
    // 00:00:02, not zero.
    void sliderPositionTexts() {
        Player player;
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        QCOMPARE(player.playbackStart(), 0);
        QCOMPARE(player.doubleToTimeString(0.0), QStringLiteral("00:00:00"));
        QCOMPARE(player.doubleToTimeString(0.5),
                 player.msToTimeString(player.playbackDuration() / 2));
        QCOMPARE(player.doubleToTimeString(1.0), player.playbackEndString());

        player.openFile(fixture("ogg-audio-start-2s.ogg"));
        QCOMPARE(player.doubleToTimeString(0.0), QStringLiteral("00:00:02"));
    }

private:
    // Shared across all test functions, as in the other player tests.
    VeradinEngineLibrary m_engine;
};

QTEST_MAIN(PlayerTest)
#include "PlayerTest.moc"
