// The video source against a recording surface: first with frames made here,
// then with the pictures the engine decodes from generated recordings.
#include <QSignalSpy>
#include <QtTest>

#include "RecordingSurface.h"
#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"
#include "tests/TestRecordings.h"
#include "video/VideoSource.h"

namespace {

QVideoFrame blankFrame(int width, int height) {
    const int bytes = width * height + 2 * (width / 2) * (height / 2);
    QVideoFrame frame(bytes, QSize(width, height), width, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    std::fill_n(frame.bits(), bytes, uchar(16));
    frame.unmap();
    return frame;
}

} // namespace

class VideoSourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The engine library is set up once for all tests, and must report 0, before any Player is
    // made.
    void initTestCase() { QCOMPARE(m_engine.initialize(QByteArray()), 0); }
    void cleanupTestCase() { m_engine.shutdown(); }

    void surfaceStartsWithTheFrameSizeAndRestartsOnlyOnAChange() {
        VideoSource source;
        RecordingSurface surface;
        source.setVideoSurface(&surface);
        // setVideoSurface() stops each new surface once, so the count starts at 1, and handing
        // over the same surface again adds nothing.
        QCOMPARE(surface.stops, 1); // a new surface starts inactive
        source.setVideoSurface(&surface);
        QCOMPARE(surface.stops, 1);

        source.presentFrame(blankFrame(160, 120));
        // Two frames of the same size give a single start, because the started format still
        // matches.
        source.presentFrame(blankFrame(160, 120));
        QCOMPARE(surface.starts, (QList<QSize>{QSize(160, 120)}));
        QCOMPARE(surface.presentedSizes.size(), 2);

        // A change of size stops and restarts the surface, hence a second start and a second stop.
        source.presentFrame(blankFrame(320, 240));
        QCOMPARE(surface.starts, (QList<QSize>{QSize(160, 120), QSize(320, 240)}));
        QCOMPARE(surface.stops, 2);

        source.stop();
        QVERIFY(!surface.isActive());
        // After stop(), the next frame starts the surface again even though its size is unchanged,
        // a third start.
        source.presentFrame(blankFrame(320, 240));
        QVERIFY(surface.isActive());
        QCOMPARE(surface.starts.size(), 3);
    }

    void withoutASurfaceFramesAreIgnored() {
        VideoSource source;
        source.presentFrame(blankFrame(16, 16));
        source.stop();
        // A null surface is ignored, so the source still has none.
        source.setVideoSurface(nullptr);
        QCOMPARE(source.videoSurface(), nullptr);
    }

    void aSurfaceDeletedByItsOwnerIsForgotten() {
        VideoSource source;
        auto* surface = new RecordingSurface;
        source.setVideoSurface(surface);
        // The QPointer clears itself when the surface is deleted, so the next frame is dropped
        // instead of reaching the deleted surface.
        delete surface;
        source.presentFrame(blankFrame(16, 16));
        QCOMPARE(source.videoSurface(), nullptr);
    }

    void theEnginesPicturesReachTheSurface() {
        Player player;
        RecordingSurface surface;
        player.videoSource()->setVideoSurface(&surface);
        player.openFile(fixture("vp8-160x120.ogg"));
        player.play();
        // Frames come from the engine's threads through queued connections, so the check is
        // retried while the event loop runs until ten have been recorded.
        QTRY_VERIFY_WITH_TIMEOUT(surface.presentedIndices.size() >= 10, 10000);
        player.pause();

        // A single start, because every picture in this recording has the same size.
        QCOMPARE(surface.starts.first(), QSize(160, 120));
        QCOMPARE(surface.starts.size(), 1);
        // Each presented picture is the decoded one: the index it shows is
        // readable and pictures come in order.
        for (int i = 0; i < surface.presentedIndices.size(); ++i) {
            QVERIFY(surface.presentedIndices[i] >= 0);
            if (i > 0) {
                // Strictly rising indices show that no picture is repeated or out of order.
                QVERIFY(surface.presentedIndices[i] > surface.presentedIndices[i - 1]);
            }
        }

        // A recording of another picture size restarts the surface with it.
        player.openFile(fixture("theora-1920x1080.ogg"));
        player.play();
        // The test waits until a frame 1920 wide has been presented, then checks that the last
        // start used that width.
        QTRY_VERIFY_WITH_TIMEOUT(surface.presentedSizes.last().width() == 1920, 10000);
        QCOMPARE(surface.starts.last().width(), 1920);
        QVERIFY(surface.presentedIndices.last() >= 0);
    }

    void stoppingClearsThePicture() {
        Player player;
        RecordingSurface surface;
        player.videoSource()->setVideoSurface(&surface);
        player.openFile(fixture("seek-theora-vorbis-30s.ogg"));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(surface.isActive(), 10000);
        player.stop();
        // The check is retried, since the surface may stop some time after Player::stop() returns.
        QTRY_VERIFY_WITH_TIMEOUT(!surface.isActive(), 5000);
    }

private:
    VeradinEngineLibrary m_engine;
};

QTEST_MAIN(VideoSourceTest)
#include "VideoSourceTest.moc"
