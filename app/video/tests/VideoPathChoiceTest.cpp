// The choice of the window's video path: what the environment and the
// setting ask for, renderer names, and the real probe on this display.
#include <QGuiApplication>
#include <QtTest>

#include "video/RendererProbe.h"
#include "video/VideoPathChoice.h"

using Path = VideoPathChoice::Path;

class VideoPathChoiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the three inputs to requested(), the expected path (or -1 for no request) and
    // the expected setBackend.
    void requests_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("qtBackend");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("path"); // -1: nothing asked
        QTest::addColumn<bool>("setBackend");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << -1 << true;
        // Words other than the two exact names are ignored rather than rejected, so nothing is
        // asked.
        QTest::newRow("unknown words") << "fast"
                                       << ""
                                       << "auto" << -1 << true;
        // The environment variable wins over the setting even when the two disagree.
        QTest::newRow("environment") << "software"
                                     << ""
                                     << "opengl" << int(Path::Software) << true;
        QTest::newRow("setting") << ""
                                 << ""
                                 << "opengl" << int(Path::OpenGl) << true;
        // A set QT_QUICK_BACKEND decides over both other sources, and setBackend is false because
        // Qt already follows it.
        QTest::newRow("Qt's variable first") << "opengl"
                                             << "software"
                                             << "opengl" << int(Path::Software) << false;
        // Any backend other than the two software names counts as OpenGL, whatever the environment
        // variable says.
        QTest::newRow("Qt's other backend") << "software"
                                            << "openvg"
                                            << "" << int(Path::OpenGl) << false;
    }

    void requests() {
        QFETCH(QString, environment);
        QFETCH(QString, qtBackend);
        QFETCH(QString, setting);
        QFETCH(int, path);
        QFETCH(bool, setBackend);
        const auto choice = VideoPathChoice::requested(environment, qtBackend, setting);
        // The -1 sentinel becomes the expectation that no request exists.
        QCOMPARE(choice.has_value(), path >= 0);
        if (choice) {
            QCOMPARE(int(choice->path), path);
            QCOMPARE(choice->setBackend, setBackend);
        }
    }

    void renderers_data() {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<int>("path");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << int(Path::Software);
        QTest::newRow("softpipe") << "softpipe" << int(Path::Software);
        // Matching ignores case, so the capitalised name still matches the lower-case list.
        QTest::newRow("old Mesa") << "Software Rasterizer" << int(Path::Software);
        QTest::newRow("Windows") << "GDI Generic" << int(Path::Software);
        // An empty name, meaning no context, also picks software.
        QTest::newRow("no context") << "" << int(Path::Software);
        QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << int(Path::OpenGl);
        // This name contains "LLVM" but none of the rasteriser names, so it stays on OpenGL: the
        // list matches "llvmpipe", not "llvm".
        QTest::newRow("AMD") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"
                             << int(Path::OpenGl);
        QTest::newRow("virtual GPU") << "virgl" << int(Path::OpenGl);
    }

    void renderers() {
        QFETCH(QString, renderer);
        QFETCH(int, path);
        QCOMPARE(int(VideoPathChoice::forRenderer(renderer).path), path);
    }

    // This machine's display is Xvfb with Mesa: the probe names llvmpipe,
    // and the program takes the software path unasked.
    void theProbeNamesThisDisplaysRenderer() {
        // The 20-second limit leaves room for a slow cold start of the child on a test machine.
        RendererProbe probe;
        probe.start();
        const QString renderer = probe.renderer(20000);
        QVERIFY2(renderer.contains(QLatin1String("llvmpipe")), qPrintable(renderer));

        // This part expects QT_QUICK_BACKEND, VERADIN_VIDEO_PATH and the videoPath setting all to
        // be unset. begin() then starts a second probe, and apply() must log the probed name in
        // its reason.
        VideoPathChoice choice;
        choice.begin();
        const VideoPathChoice::Choice chosen = choice.apply();
        QCOMPARE(chosen.path, Path::Software);
        QVERIFY2(chosen.reason.contains(QLatin1String("llvmpipe")), qPrintable(chosen.reason));
    }
};

int main(int argc, char* argv[]) {
    // The probe starts this program again to ask OpenGL.
    if (RendererProbe::isChild()) {
        return RendererProbe::runChild(argc, argv);
    }
    QGuiApplication application(argc, argv);
    VideoPathChoiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "VideoPathChoiceTest.moc"
