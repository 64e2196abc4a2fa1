// gui-first-picture X Y PROGRAM [ARGUMENT...]: starts PROGRAM and prints the
// milliseconds until the screen pixel at X, Y shows colour, i.e. a picture:
// the empty display is black and the program's window grey until then.
// Exits 1 when nothing shows within 20 s. Runs on its one thread.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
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
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: gui-first-picture X Y PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int x = arguments.at(1).toInt();
    const int y = arguments.at(2).toInt();
    QScreen* screen = QGuiApplication::primaryScreen();

    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    program.start(arguments.at(3), arguments.mid(4));
    int result = 1;
    while (clock.elapsed() < kTimeoutMs) {
        const qint64 now = clock.elapsed();
        const QRgb pixel = screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0);
        if (isColoured(pixel)) {
            std::printf("%lld\n", static_cast<long long>(now));
            result = 0;
            break;
        }
        QThread::msleep(2);
    }
    program.terminate();
    program.waitForFinished(5000);
    return result;
}
