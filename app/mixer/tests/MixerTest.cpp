// The channel mixer alone: names, volumes reported once per change, solo.
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

#include "mixer/Mixer.h"
#include "mixer/MixerElement.h"

namespace {

// The model holds the Mixer's MixerElement pointers as QObject*, so the cast back recovers them.
MixerElement* element(Mixer& mixer, int index) {
    return static_cast<MixerElement*>(mixer.model().at(index));
}

} // namespace

class MixerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aVolumeIsReportedOncePerChange() {
        Mixer mixer;
        QSignalSpy modelChanged(&mixer, &Mixer::modelChanged);
        // The name arrives as raw UTF-8 bytes, split into two literals because a hex escape would
        // otherwise swallow the following hex-digit letters; addElement must decode it to the
        // compared string.
        mixer.addElement(0, "S\xc4\x99"
                            "dzia");
        mixer.addElement(1, "");
        // addElement emits no modelChanged, so the count stays 0 after two appends.
        QCOMPARE(modelChanged.count(), 0);
        QCOMPARE(element(mixer, 0)->name(), QStringLiteral("Sędzia"));
        QCOMPARE(element(mixer, 1)->index(), 1);
        QCOMPARE(element(mixer, 1)->value(), 1.0);

        QSignalSpy volumes(&mixer, &Mixer::volumeChanged);
        element(mixer, 1)->setValue(0.25);
        element(mixer, 1)->setValue(0.25);
        element(mixer, 1)->setValue(NAN);
        element(mixer, 1)->setValue(NAN);
        // The two equal 0.25 writes give one signal; NaN never equals itself, so both NaN writes
        // get through: 1 + 2 = 3.
        QCOMPARE(volumes.count(), 3);
        QCOMPARE(volumes.at(0).at(0).toInt(), 1);
        QCOMPARE(volumes.at(0).at(1).toDouble(), 0.25);
        QVERIFY(std::isnan(volumes.at(2).at(1).toDouble()));
    }

    void clearingDeletesTheElements() {
        Mixer mixer;
        mixer.addElement(0, "a");
        // QPointer turns null when its QObject is deleted, which shows that clear deletes the
        // element rather than only dropping it.
        QPointer<QObject> first = mixer.model().first();
        mixer.clear();
        QVERIFY(first.isNull());
        QVERIFY(mixer.model().isEmpty());
    }

    // Meters in dB from -60 to 0; speaking from -40 dBFS, held over the
    // short pauses between words, dark at once when playback stops.
    void levelsLightTheMetersAndTheSpeakers() {
        Mixer mixer;
        mixer.addElement(0, "S\xc4\x99"
                            "dzia");
        mixer.addElement(1, "\xc5\x9awiadek");
        mixer.addElement(2, "Protokolant");
        QSignalSpy speaking(element(mixer, 0), &MixerElement::speakingChanged);
        // Only the first two levels are passed (count 2); the third, 1.0, must not reach channel
        // 2.
        const float levels[] = {0.5f, 0.0005f, 1.0f};
        mixer.showLevels(levels, 2, 1000);
        // Expected meter for 0.5: 1 + 20·log10(0.5)/60 ≈ 0.8997, compared within 1e-9.
        QVERIFY(std::abs(element(mixer, 0)->meter() - (1.0 + 20 * std::log10(0.5) / 60)) < 1e-9);
        QVERIFY(element(mixer, 0)->speaking());
        // -60 dBFS is the meter's floor.
        QCOMPARE(element(mixer, 1)->meter(), 0.0);
        QVERIFY(!element(mixer, 1)->speaking());
        // A channel beyond the count keeps its level.
        QCOMPARE(element(mixer, 2)->meter(), 0.0);

        struct {
            float level;
            qint64 at;
            bool speaking;
        } steps[] = {{0.0f, 1100, true},    {0.0f, 1599, true},  {0.0f, 1600, false},
                     {0.009f, 1700, false}, {0.02f, 1800, true}, {0.0f, 2300, true}};
        for (const auto& step : steps) {
            mixer.showLevels(&step.level, 1, step.at);
            QCOMPARE(element(mixer, 0)->speaking(), step.speaking);
        }
        // Three flips: on at 1000, off at 1600, on again at 1800.
        QCOMPARE(speaking.count(), 3);

        mixer.clearLevels();
        QVERIFY(!element(mixer, 0)->speaking());
        QCOMPARE(element(mixer, 0)->meter(), 0.0);
        // The hold from 1800 would still run at 2310, but clearLevels reset the last loud time and
        // 0.0005 is quiet.
        mixer.showLevels(levels + 1, 1, 2310);
        // The hold ends with the playback.
        QVERIFY(!element(mixer, 0)->speaking());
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
        // A solo on channel 2 of four silences the three others, each with muted true.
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
        // Moving the solo from 2 to 1 unmutes 1 and mutes 2; channels 0 and 3 stay silenced
        // without a signal.
        QCOMPARE(muted.count(), 2);
        QVERIFY(!element(mixer, 1)->silenced());
        QVERIFY(element(mixer, 2)->silenced());

        muted.clear();
        mixer.toggleSolo(1);
        QCOMPARE(mixer.soloIndex(), -1);
        // Ending the solo unmutes the three silenced channels; volumes are untouched, so no
        // volumeChanged.
        QCOMPARE(muted.count(), 3);
        QCOMPARE(volumes.count(), 0);
        QCOMPARE(element(mixer, 0)->value(), 0.3);
        QCOMPARE(element(mixer, 0)->code(), QStringLiteral("K"));

        mixer.toggleSolo(3);
        mixer.restoreAll();
        QCOMPARE(mixer.soloIndex(), -1);
        QVERIFY(!element(mixer, 0)->silenced());
        QCOMPARE(element(mixer, 0)->value(), 1.0);
        // restoreAll sets every value to 1.0, but only channel 0 (at 0.3) differs, so exactly one
        // volumeChanged.
        QCOMPARE(volumes.count(), 1);
    }
};

QTEST_GUILESS_MAIN(MixerTest)
#include "MixerTest.moc"
