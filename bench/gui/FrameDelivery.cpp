// The cost of one picture on its way from the engine's frame callback to a
// video surface: the copy into a QVideoFrame on the engine's video thread,
// the queued delivery and the present on the user-interface thread. Plays a
// recording through the real Player and prints CPU time per picture on both
// threads.
#include <QAbstractVideoSurface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QVideoSurfaceFormat>

#include <ctime>

#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"

namespace {

// Accepts every picture, as the window's VideoOutput does before it renders.
class AcceptingSurface : public QAbstractVideoSurface {
public:
    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType) const override {
        return {QVideoFrame::Format_YUV420P};
    }
    bool present(const QVideoFrame& frame) override {
        m_last = frame;
        ++presented;
        return true;
    }
    int presented = 0;

private:
    QVideoFrame m_last;
};

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CPU time of the engine's thread with the given name, from the scheduler's
// statistics of this process's tasks.
qint64 namedThreadCpuNs(const QByteArray& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) {
            continue;
        }
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly)) {
            return schedstat.readAll().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: gui-frame-delivery RECORDING\n";
        return 2;
    }
    VeradinEngineLibrary engine;
    if (engine.initialize(QByteArray()) != 0) {
        return 1;
    }
    int result = 0;
    {
        Player player;
        AcceptingSurface surface;
        player.videoSource()->setVideoSurface(&surface);
        player.openFile(QString::fromLocal8Bit(argv[1]));

        qint64 uiStart = 0;
        qint64 videoStart = 0;
        int framesAtStart = 0;
        QObject::connect(
            &player, &Player::playbackStateChanged, &application,
            [&] {
                if (player.playbackState() == Player::STATE_PAUSED && surface.presented > 0) {
                    application.quit();
                }
            },
            Qt::QueuedConnection);
        // Measure from the first picture on, when the pipeline is running.
        QTimer start;
        start.setInterval(1);
        QObject::connect(&start, &QTimer::timeout, [&] {
            if (surface.presented > 0) {
                start.stop();
                framesAtStart = surface.presented;
                uiStart = threadCpuNs();
                videoStart = namedThreadCpuNs("Video playback");
            }
        });
        start.start();
        player.play();
        application.exec();

        const int frames = surface.presented - framesAtStart;
        const qint64 ui = threadCpuNs() - uiStart;
        const qint64 video = namedThreadCpuNs("Video playback") - videoStart;
        if (frames <= 0 || videoStart < 0) {
            QTextStream(stderr) << "no pictures measured\n";
            result = 1;
        } else {
            QTextStream(stdout) << "pictures " << frames << "\n"
                                << "user-interface thread CPU per picture: "
                                << QString::number(double(ui) / frames / 1e6, 'f', 3) << " ms\n"
                                << "video thread CPU per picture: "
                                << QString::number(double(video) / frames / 1e6, 'f', 3) << " ms\n";
        }
    }
    engine.shutdown();
    return result;
}
