// gui-first-picture X Y: waits until the screen pixel at X, Y shows colour,
// i.e. a picture (the empty display is black and a player's window grey
// until then), and prints the wall-clock time of that moment in milliseconds
// since the epoch, so that the caller can subtract when it started a player.
// Exits 1 when nothing shows within 20 s. Runs on its one thread.
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

constexpr qint64 kTimeoutMs = 20000;

bool isColoured(QRgb pixel) {
    return qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: gui-first-picture X Y\n");
        return 2;
    }
    const int x = arguments.at(1).toInt();
    const int y = arguments.at(2).toInt();
    QScreen* screen = QGuiApplication::primaryScreen();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kTimeoutMs) {
        const QRgb pixel = screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0);
        if (isColoured(pixel)) {
            std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            return 0;
        }
        QThread::msleep(2);
    }
    return 1;
}
