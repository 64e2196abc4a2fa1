// The picture conversion against Qt's own YUV to RGB conversion, and the
// generator's picture index read back after scaling to sizes a window gives.
#include <QtTest>

#include "PictureGenerator.h"
#include "video/PictureScaler.h"

namespace {

// A generator picture laid out as the Player's frames are: chroma planes of
// (width / 2) x (height / 2), right after the luma plane.
QVideoFrame generatorFrame(int width, int height, int64_t index) {
    // The generator draws the index into the picture; indexIn() reads it back through readIndex.
    const MakeRecording::Picture picture =
        MakeRecording::PictureGenerator(static_cast<uint32_t>(width), static_cast<uint32_t>(height))
            .draw(index);
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    // Example: 320x240 gives 76800 luma bytes plus two 160x120 chroma planes of 19200 bytes each,
    // 115200 in all.
    const int bytes = width * height + 2 * chromaWidth * chromaHeight;
    QVideoFrame frame(bytes, QSize(width, height), width, QVideoFrame::Format_YUV420P);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    uchar* out = std::copy(picture.y.begin(), picture.y.end(), frame.bits());
    for (const std::vector<uint8_t>* plane : {&picture.u, &picture.v}) {
        for (int row = 0; row < chromaHeight; ++row) {
            // Each row is read at the generator's own chroma stride and written packed at width /
            // 2, the stride the frame expects.
            const auto start = plane->begin() + row * static_cast<int>(picture.chromaWidth());
            out = std::copy(start, start + chromaWidth, out);
        }
    }
    frame.unmap();
    return frame;
}

int64_t indexIn(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return MakeRecording::PictureGenerator::readIndex(
        gray.constBits(), static_cast<uint32_t>(gray.width()), static_cast<uint32_t>(gray.height()),
        static_cast<uint32_t>(gray.bytesPerLine()));
}

} // namespace

class PictureScalerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void atItsOwnSizeThePictureIsQtsConversion() {
        const QVideoFrame frame = generatorFrame(320, 240, 0x5A3C);
        const QImage ours = PictureScaler().scale(frame, frame.size());
        // Qt's own conversion is the reference; the loop below keeps the largest difference in any
        // channel of any pixel.
        const QImage qts = frame.image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(ours.format(), QImage::Format_RGB32);
        int worst = 0;
        for (int y = 0; y < ours.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(qts.constScanLine(y));
            for (int x = 0; x < ours.width(); ++x) {
                worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])),
                                  std::abs(qGreen(a[x]) - qGreen(b[x])),
                                  std::abs(qBlue(a[x]) - qBlue(b[x]))});
            }
        }
        // Up to 3 levels of difference per channel is accepted, and the failure message shows the
        // worst one.
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
        // At its own size the index must still read back exactly.
        QCOMPARE(indexIn(ours), 0x5A3C);
    }

    void theIndexSurvivesEveryScale_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        // The rows cover enlarging, shrinking, an odd target size and an odd source, whose chroma
        // planes are 80x60.
        QTest::newRow("up, 160x120 in a large window") << QSize(160, 120) << QSize(912, 684);
        QTest::newRow("down, 1080p in the default window") << QSize(1920, 1080) << QSize(634, 357);
        QTest::newRow("720p, odd target") << QSize(1280, 720) << QSize(401, 225);
        QTest::newRow("odd source") << QSize(161, 121) << QSize(322, 242);
    }

    void theIndexSurvivesEveryScale() {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        PictureScaler scaler;
        // Each size is checked with three indices. The scaled image must have exactly the target
        // size and still give back its index.
        for (const int64_t index : {1, 0x8001, 0x7FFE}) {
            const QImage image =
                scaler.scale(generatorFrame(source.width(), source.height(), index), target);
            QCOMPARE(image.size(), target);
            QCOMPARE(indexIn(image), index);
        }
    }

    void unreadableFramesGiveNoImage() {
        PictureScaler scaler;
        // Three refusals are checked: an invalid frame, an empty target size, and a frame that is
        // not YUV 4:2:0. Each must give a null image.
        QVERIFY(scaler.scale(QVideoFrame(), QSize(16, 16)).isNull());
        QVERIFY(scaler.scale(generatorFrame(64, 64, 1), QSize()).isNull());
        QVideoFrame rgb(64 * 64 * 4, QSize(64, 64), 64 * 4, QVideoFrame::Format_RGB32);
        QVERIFY(scaler.scale(rgb, QSize(64, 64)).isNull());
    }
};

QTEST_GUILESS_MAIN(PictureScalerTest)
#include "PictureScalerTest.moc"
