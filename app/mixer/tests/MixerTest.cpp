// The channel mixer alone and as the Player fills it from the engine.
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

#include "ZeroCrossings.h"

#include "mixer/Mixer.h"
#include "mixer/MixerElement.h"
#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"
#include "tests/TestRecordings.h"

namespace {

MixerElement* element(Mixer& mixer, int index) {
    return static_cast<MixerElement*>(mixer.model().at(index));
}

} // namespace

class MixerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(m_engine.initialize(QByteArray()), 0); }
    void cleanupTestCase() { m_engine.shutdown(); }

    void aVolumeIsReportedOncePerChange() {
        Mixer mixer;
        QSignalSpy modelChanged(&mixer, &Mixer::modelChanged);
        mixer.addElement(0, "S\xc4\x99"
                            "dzia");
        mixer.addElement(1, "");
        QCOMPARE(modelChanged.count(), 0);
        QCOMPARE(element(mixer, 0)->name(), QStringLiteral("Sędzia"));
        QCOMPARE(element(mixer, 1)->index(), 1);
        QCOMPARE(element(mixer, 1)->value(), 1.0);

        QSignalSpy volumes(&mixer, &Mixer::volumeChanged);
        element(mixer, 1)->setValue(0.25);
        element(mixer, 1)->setValue(0.25);
        element(mixer, 1)->setValue(NAN);
        element(mixer, 1)->setValue(NAN);
        QCOMPARE(volumes.count(), 3);
        QCOMPARE(volumes.at(0).at(0).toInt(), 1);
        QCOMPARE(volumes.at(0).at(1).toDouble(), 0.25);
        QVERIFY(std::isnan(volumes.at(2).at(1).toDouble()));
    }

    void clearingDeletesTheElements() {
        Mixer mixer;
        mixer.addElement(0, "a");
        QPointer<QObject> first = mixer.model().first();
        mixer.clear();
        QVERIFY(first.isNull());
        QVERIFY(mixer.model().isEmpty());
    }

    void soloSilencesTheOthersAndKeepsTheirVolumes() {
        Mixer mixer;
        for (int i = 0; i < 4; ++i) {
            mixer.addElement(i, "kanał", "K");
        }
        element(mixer, 0)->setValue(0.3);
        QSignalSpy muted(&mixer, &Mixer::mutedChanged);
        QSignalSpy volumes(&mixer, &Mixer::volumeChanged);

        mixer.toggleSolo(2);
        QCOMPARE(mixer.soloIndex(), 2);
        QCOMPARE(muted.count(), 3);
        for (const QList<QVariant>& change : muted) {
            QVERIFY(change.at(0).toInt() != 2);
            QVERIFY(change.at(1).toBool());
        }
        QVERIFY(element(mixer, 0)->silenced());
        QVERIFY(!element(mixer, 2)->silenced());

        // Another channel's solo changes only the two channels concerned.
        muted.clear();
        mixer.toggleSolo(1);
        QCOMPARE(muted.count(), 2);
        QVERIFY(!element(mixer, 1)->silenced());
        QVERIFY(element(mixer, 2)->silenced());

        muted.clear();
        mixer.toggleSolo(1);
        QCOMPARE(mixer.soloIndex(), -1);
        QCOMPARE(muted.count(), 3);
        QCOMPARE(volumes.count(), 0);
        QCOMPARE(element(mixer, 0)->value(), 0.3);
        QCOMPARE(element(mixer, 0)->code(), QStringLiteral("K"));

        mixer.toggleSolo(3);
        mixer.restoreAll();
        QCOMPARE(mixer.soloIndex(), -1);
        QVERIFY(!element(mixer, 0)->silenced());
        QCOMPARE(element(mixer, 0)->value(), 1.0);
        QCOMPARE(volumes.count(), 1);
    }

    void onlyTheSoloChannelIsHeard() {
        Player player;
        player.openFile(fixture("vorbis-13ch.ogg"));
        QCOMPARE(element(*player.mixer(), 4)->code(), QStringLiteral("PROK"));
        player.mixer()->toggleSolo(4);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(player.playbackState(), Player::STATE_PAUSED, 20000);

        // Channel k carries a tone of 300 + 100 k Hz; the first 100 ms of every
        // second carry a marker, so measure between markers.
        QFile capture(qEnvironmentVariable("VERADIN_CAPTURE_FILE"));
        QVERIFY(capture.open(QIODevice::ReadOnly));
        const QByteArray bytes = capture.readAll();
        std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        const size_t rate = 44100;
        QVERIFY(samples.size() > rate);
        const double frequency = Veradin::Testing::zeroCrossingFrequency(
            samples, rate * 3 / 10, rate * 9 / 10, double(rate));
        QVERIFY2(std::abs(frequency - 700.0) < 5.0, qPrintable(QString::number(frequency)));
    }

    void theEngineGetsEachChangeOnce() {
        Player player;
        player.openFile(fixture("speex-courtroom-13ch.ogg"));
        QCOMPARE(player.mixer()->model().size(), 13);
        QSignalSpy volumes(player.mixer(), &Mixer::volumeChanged);
        element(*player.mixer(), 12)->setValue(0.5);
        element(*player.mixer(), 12)->setValue(0.5);
        QCOMPARE(volumes.count(), 1);
        QCOMPARE(volumes.at(0).at(0).toInt(), 12);
    }

    void aSecondRecordingReplacesTheChannels() {
        Player player;
        player.openFile(fixture("speex-courtroom-13ch.ogg"));
        QPointer<QObject> old = player.mixer()->model().first();
        QSignalSpy modelChanged(player.mixer(), &Mixer::modelChanged);
        player.openFile(fixture("vorbis-mono.ogg"));
        QVERIFY(old.isNull());
        QCOMPARE(modelChanged.count(), 1);
        QCOMPARE(player.mixer()->model().size(), 1);
    }

    void aRecordingWithoutSoundGivesNoChannels() {
        Player player;
        player.openFile(fixture("speex-courtroom-13ch.ogg"));
        QSignalSpy modelChanged(player.mixer(), &Mixer::modelChanged);
        player.openFile(fixture("vp9-160x120.ogg"));
        QCOMPARE(modelChanged.count(), 1);
        QVERIFY(player.mixer()->model().isEmpty());
    }

private:
    VeradinEngineLibrary m_engine;
};

QTEST_MAIN(MixerTest)
#include "MixerTest.moc"
