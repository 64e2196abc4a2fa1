// The export's command line from the mixer's state, and its file names.
#include <QtTest>

#include "player/FragmentExport.h"

// Exercises only the static arguments and withExtension functions.
class FragmentExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Full volumes are left out; a channel silenced by a solo is muted
    // whatever its volume; times are from the recording's beginning.
    void argumentsCarryTheMixAsHeard() {
        FragmentExport::Request request;
        request.recording = QStringLiteral("/nagrania/rozprawa.ogg");
        request.target = QStringLiteral("/tmp/fragment.opus");
        request.format = FragmentExport::FORMAT_OPUS;
        request.fromMs = 1500;
        request.toMs = 4250;
        request.master = 0.8;
        // Channels 0 and 3 at 1.0 are left out of the volumes, and channel 1 becomes "--volume
        // 1=0.35". Channels 2 and 3 are silenced, so both are muted: 2 despite its 0.5 volume and
        // 3 despite its full one.
        request.volumes = {1.0, 0.35, 0.5, 1.0};
        request.silenced = {false, false, true, true};
        QCOMPARE(FragmentExport::arguments(request).join(QLatin1Char(' ')),
                 QStringLiteral("render /nagrania/rozprawa.ogg -o /tmp/fragment.opus --format opus "
                                "--from 1500 --to 4250 --master 0.8 --progress --volume 1=0.35 "
                                "--mute 2 --mute 3"));
        // Changing only the format must switch the format argument to "wav".
        request.format = FragmentExport::FORMAT_WAV;
        QVERIFY(FragmentExport::arguments(request).contains(QStringLiteral("wav")));
    }

    void extensionsFollowTheFormat_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // Format 1 is Opus and 0 is WAV, cast in the test body. The "OPUS" row shows that the
        // extension is matched without regard to case.
        QTest::newRow("wav to opus") << "/a/b-fragment.wav" << 1 << "/a/b-fragment.opus";
        QTest::newRow("opus to wav") << "/a/b.OPUS" << 0 << "/a/b.wav";
        QTest::newRow("none") << "/a/b" << 1 << "/a/b.opus";
        // An unknown extension is kept, and the new one is appended after it.
        QTest::newRow("other kept") << "/a/b.ogg" << 0 << "/a/b.ogg.wav";
        // An empty path stays empty and does not become a bare extension.
        QTest::newRow("empty") << "" << 0 << "";
    }

    void extensionsFollowTheFormat() {
        QFETCH(QString, path);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(FragmentExport::withExtension(path, static_cast<FragmentExport::Format>(format)),
                 expected);
    }
};

// Runs the cases under a non-GUI application object.
QTEST_GUILESS_MAIN(FragmentExportTest)
#include "FragmentExportTest.moc"
