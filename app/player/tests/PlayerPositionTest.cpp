// Positions after winding, skipping and resuming, through the real engine on a
// sound device paced in real time: on an unpaced device the recording runs
// ahead by an unknown amount between two calls.
#include <QSignalSpy>
#include <QtTest>

#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"
#include "tests/TestRecordings.h"

namespace {

// What a paced device may play between two calls on a busy machine.
constexpr qint64 kSlackMs = 300;

} // namespace

class PlayerPositionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(m_engine.initialize(QByteArray()), 0); }
    void cleanupTestCase() { m_engine.shutdown(); }

    // A paced device: on the file device the recording may end before a
    // position is reported.
    void stateAndSpeedFollowTheEngine() {
        Player player;
        auto* timer = player.findChild<QTimer*>(QStringLiteral("positionTimer"));
        QVERIFY(timer != nullptr);
        QCOMPARE(timer->interval(), 500);
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);

        player.play();
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        // The timer follows the state through a queued connection.
        QVERIFY(!timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), 5000);

        QSignalSpy positions(&player, &Player::playbackPositionChanged);
        QVERIFY(positions.wait(5000));

        player.pause();
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);

        QSignalSpy speed(&player, &Player::playbackSpeedChanged);
        player.setSpeed(Player::SPEED_DOUBLE);
        QCOMPARE(speed.count(), 1);
        QCOMPARE(player.playbackSpeed(), Player::SPEED_DOUBLE);
        player.setSpeed(Player::SPEED_HALF);
        QCOMPARE(player.playbackSpeed(), Player::SPEED_HALF);
    }

    // Winding and the keyboard's short steps keep the state: a paused
    // recording stays paused exactly where it was sent (a transcriptionist
    // lines up a place before a note), a playing one plays on from there;
    // never before the beginning.
    void windingAndSkippingKeepTheState() {
        Player player;
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        const qint64 start = player.playbackStart();
        player.ffw();
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);
        QCOMPARE(player.playbackPosition(), start + 10000);
        player.skip(2000);
        QCOMPARE(player.playbackPosition(), start + 12000);
        player.skip(-2000);
        player.rewind();
        QCOMPARE(player.playbackPosition(), start);
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);
        player.moveTo(start + 4000);
        QCOMPARE(player.playbackPosition(), start + 4000);
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);

        // A jump from the list plays, as before.
        player.seek(start + 4000);
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        player.ffw();
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        player.refreshPlaybackPosition();
        const qint64 fourteen = player.playbackPosition();
        QVERIFY2(fourteen >= start + 14000 && fourteen <= start + 14000 + kSlackMs,
                 qPrintable(QString::number(fourteen)));
        player.skip(-60000);
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        QVERIFY(player.playbackPosition() - start < kSlackMs);
    }

    // The replay key goes back and plays; an A-B loop sends playback back to
    // its start at its end until it is cleared, and replay and resuming stay
    // inside it.
    void replayAndTheLoop() {
        Player player;
        QSignalSpy loopChanged(&player, &Player::loopChanged);
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        const qint64 start = player.playbackStart();
        player.moveTo(start + 8000);
        player.replay(5);
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        player.pause();
        player.refreshPlaybackPosition();
        QVERIFY2(player.playbackPosition() >= start + 3000 &&
                     player.playbackPosition() <= start + 3000 + kSlackMs,
                 qPrintable(QString::number(player.playbackPosition())));

        player.moveTo(start + 2000);
        player.markLoop();
        QCOMPARE(player.loopStart(), start + 2000);
        QCOMPARE(player.loopEnd(), qint64(-1));
        player.moveTo(start + 3000);
        player.markLoop();
        QCOMPARE(loopChanged.count(), 2);
        QCOMPARE(player.loopEnd(), start + 3000);
        // Set while paused, the loop waits paused at its start.
        QCOMPARE(player.playbackPosition(), start + 2000);
        QCOMPARE(player.playbackState(), Player::STATE_PAUSED);
        const auto now = [&player] {
            player.refreshPlaybackPosition();
            return player.playbackPosition();
        };
        player.replay(30);
        QTRY_VERIFY_WITH_TIMEOUT(now() > start + 2600, 5000);
        // Round the loop twice: the position comes back below its end.
        for (int round = 0; round < 2; ++round) {
            QTRY_VERIFY_WITH_TIMEOUT(now() < start + 2400, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(now() > start + 2600, 5000);
            QVERIFY(now() <= start + 3000 + kSlackMs);
        }
        player.setResumeBackstep(10);
        player.pause();
        player.play();
        QVERIFY2(now() >= start + 2000, "the backstep stays in the loop");
        player.markLoop();
        QCOMPARE(player.loopStart(), qint64(-1));
        QCOMPARE(player.loopEnd(), qint64(-1));
        QTRY_VERIFY_WITH_TIMEOUT(now() > start + 3500, 5000);
    }

    void resumingGoesBackByTheBackstep_data() {
        QTest::addColumn<int>("backstep");
        QTest::addColumn<qint64>("pausedAt");
        QTest::addColumn<qint64>("resumedAt");
        QTest::newRow("none: where it paused") << 0 << qint64(10000) << qint64(10000);
        QTest::newRow("three seconds") << 3 << qint64(10000) << qint64(7000);
        QTest::newRow("not before the beginning") << 3 << qint64(1000) << qint64(0);
    }
    void resumingGoesBackByTheBackstep() {
        QFETCH(int, backstep);
        QFETCH(qint64, pausedAt);
        QFETCH(qint64, resumedAt);
        Player player;
        QSignalSpy changed(&player, &Player::resumeBackstepChanged);
        player.setResumeBackstep(backstep);
        QCOMPARE(changed.count(), backstep == 0 ? 0 : 1);
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        player.seek(pausedAt);
        player.pause();
        player.refreshPlaybackPosition();
        const qint64 paused = player.playbackPosition();
        QVERIFY(paused >= pausedAt - 1000);

        player.play();
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        player.pause();
        player.refreshPlaybackPosition();
        const qint64 expected = qMax<qint64>(0, paused - (pausedAt - resumedAt));
        QVERIFY2(player.playbackPosition() >= expected - 1000 &&
                     player.playbackPosition() <= expected + 500,
                 qPrintable(QStringLiteral("paused at %1, resumed at %2")
                                .arg(paused)
                                .arg(player.playbackPosition())));
    }

private:
    VeradinEngineLibrary m_engine;
};

QTEST_MAIN(PlayerPositionTest)
#include "PlayerPositionTest.moc"
