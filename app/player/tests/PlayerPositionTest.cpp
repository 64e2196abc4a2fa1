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

    void windingMovesTenSecondsAndStopsAtTheBeginning() {
        Player player;
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        player.ffw();
        QVERIFY2(player.playbackPosition() >= 9000 && player.playbackPosition() <= 10000,
                 qPrintable(QString::number(player.playbackPosition())));
        player.ffw();
        const qint64 twenty = player.playbackPosition();
        QVERIFY(twenty >= 19000 && twenty <= 20000);
        player.rewind();
        QVERIFY(player.playbackPosition() < twenty - 9000);
        player.pause();
        player.seek(4000);
        player.pause();
        QVERIFY(player.playbackPosition() <= 4000 + kSlackMs);
        // Playing from the beginning, not stopped by a target before it.
        player.rewind();
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        QVERIFY(player.playbackPosition() - player.playbackStart() < kSlackMs);
    }

    // The keyboard's short steps: forward and back by any amount, never
    // before the beginning.
    void skippingMovesByTheGivenStep() {
        Player player;
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        player.seek(10000);
        player.pause();
        const qint64 ten = player.playbackPosition();
        player.skip(2000);
        QVERIFY2(player.playbackPosition() >= ten + 1500 && player.playbackPosition() <= ten + 2500,
                 qPrintable(QString::number(player.playbackPosition())));
        player.pause();
        const qint64 twelve = player.playbackPosition();
        player.skip(-2000);
        QVERIFY(player.playbackPosition() <= twelve - 1500);
        player.skip(-60000);
        QCOMPARE(player.playbackState(), Player::STATE_PLAYING);
        QVERIFY(player.playbackPosition() - player.playbackStart() < kSlackMs);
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
