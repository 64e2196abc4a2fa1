// The mixer as the Player fills it from the engine and forwards its volumes
// and solo to it, heard through a captured sound device.
#include <QFile>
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

// Returns the mixer model's entry at index as a MixerElement; the cast is unchecked, so index must
// lie inside the model and the entry must really be a MixerElement.
MixerElement* element(Mixer& mixer, int index) {
    return static_cast<MixerElement*>(mixer.model().at(index));
}

} // namespace

class PlayerMixerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all test functions with an empty argument; the test requires the call to
    // return 0 before any Player is built.
    void initTestCase() { QCOMPARE(m_engine.initialize(QByteArray()), 0); }
    // Runs once after the last test function, so every Player made by the tests is already gone.
    void cleanupTestCase() { m_engine.shutdown(); }

    // Solos channel 4, plays the recording to its end and checks the captured sound. By the rule
    // in the comment below, channel 4 carries 300 + 100 × 4 = 700 Hz, so any other channel leaking
    // into the mix would move the measured frequency away from 700.
    void onlyTheSoloChannelIsHeard() {
        Player player;
        player.openFile(fixture("vorbis-13ch.ogg"));
        QCOMPARE(element(*player.mixer(), 4)->code(), QStringLiteral("PROK"));
        player.mixer()->toggleSolo(4);
        player.play();
        // The engine reports paused once the recording has ended, so waiting for it means the
        // capture file holds the whole playback.
        QTRY_COMPARE_WITH_TIMEOUT(player.playbackState(), Player::STATE_PAUSED, 20000);

        // Channel k carries a tone of 300 + 100 k Hz; the first 100 ms of every
        // second carry a marker, so measure between markers.
        QFile capture(qEnvironmentVariable("VERADIN_CAPTURE_FILE"));
        // The path comes from the environment; if the variable is unset or nothing was written,
        // the open fails and the test stops here.
        QVERIFY(capture.open(QIODevice::ReadOnly));
        const QByteArray bytes = capture.readAll();
        // Reads the bytes as native floats; a trailing partial float is dropped, because the count
        // is rounded down and memcpy copies only whole floats.
        std::vector<float> samples(static_cast<size_t>(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        const size_t rate = 44100;
        // The check requires more than 44100 samples, so the window below lies inside the data.
        QVERIFY(samples.size() > rate);
        // The window runs from sample 13230 (0.3 s) to 39690 (0.9 s), which is past the 100 ms
        // marker at the start of the first second.
        const double frequency = Veradin::Testing::zeroCrossingFrequency(
            samples, rate * 3 / 10, rate * 9 / 10, double(rate));
        QVERIFY2(std::abs(frequency - 700.0) < 5.0, qPrintable(QString::number(frequency)));
    }

    // Setting the same volume twice must reach the mixer's signal only once. The single emission
    // carries the channel index, here 12, the last of the 13 channels.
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

    // Opening a second file must delete the first file's elements, which the QPointer shows by
    // turning null. It must swap the model in a single modelChanged, leaving one channel for the
    // mono file.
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

    // A recording with only video still swaps the model once, and leaves it empty.
    void aRecordingWithoutSoundGivesNoChannels() {
        Player player;
        player.openFile(fixture("speex-courtroom-13ch.ogg"));
        QSignalSpy modelChanged(player.mixer(), &Mixer::modelChanged);
        player.openFile(fixture("vp9-160x120.ogg"));
        QCOMPARE(modelChanged.count(), 1);
        QVERIFY(player.mixer()->model().isEmpty());
    }

private:
    // One engine library is shared by every test function; it is initialised and shut down around
    // the whole class.
    VeradinEngineLibrary m_engine;
};

QTEST_MAIN(PlayerMixerTest)
#include "PlayerMixerTest.moc"
