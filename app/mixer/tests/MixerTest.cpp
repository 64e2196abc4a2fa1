// The channel mixer alone and as the Player fills it from the engine.
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include "mixer/Mixer.h"
#include "mixer/MixerElement.h"
#include "player/Player.h"
#include "player/VeradinEngineLibrary.h"

namespace {

QString fixture(const char* name) {
    return QStringLiteral(VERADIN_FIXTURE_DIR "/") + QLatin1String(name);
}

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
