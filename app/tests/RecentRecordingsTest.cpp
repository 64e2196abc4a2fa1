// The list of recent recordings: order, limit, persistence and missing files.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "RecentRecordings.h"

class RecentRecordingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These names select the QSettings store, so the tests write to their own application's
    // settings.
    void initTestCase() {
        QCoreApplication::setOrganizationName(QStringLiteral("Veradin"));
        QCoreApplication::setApplicationName(QStringLiteral("Veradin-Player-Tests"));
    }
    // Clearing the settings before each test keeps lists saved by earlier tests or runs out of the
    // results.
    void init() { QSettings().clear(); }

    // Twelve empty files are added in order, then name 5 is added again. If kLimit is ten, the
    // list reads 5, 11, 10, 9, 8, 7, 6, 4, 3, 2: name 5 moved to the front without a duplicate,
    // and names 0 and 1 fell off the end.
    void newestFirstAtMostTenAndKeptAcrossRuns() {
        QTemporaryDir directory;
        QStringList names;
        for (int i = 0; i < 12; ++i) {
            names.append(directory.filePath(QStringLiteral("rozprawa-%1.ogg").arg(i)));
            QFile file(names.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        {
            RecentRecordings recent;
            for (const QString& name : names) {
                recent.add(name);
            }
            recent.add(names.at(5));
            QCOMPARE(recent.files().size(), RecentRecordings::kLimit);
            QCOMPARE(recent.files().first(), names.at(5));
            QCOMPARE(recent.files().at(1), names.at(11));
            QVERIFY(!recent.files().contains(names.at(1)));
            QCOMPARE(recent.files().count(names.at(5)), 1);
        }
        RecentRecordings again;
        QCOMPARE(again.files().first(), names.at(5));
        QCOMPARE(again.files().size(), RecentRecordings::kLimit);
        // take returns a file URL for an entry whose file exists.
        QCOMPARE(again.take(0), QUrl::fromLocalFile(names.at(5)));
    }

    // The missing file is added last, so it sits at index 0. take(0) must return an empty URL,
    // send one message naming the path, change the list once and save the removal, which a fresh
    // instance then shows. take(7) lies past the end and must return an empty URL without a
    // message.
    void aMissingRecordingIsRemovedWithAMessage() {
        QTemporaryDir directory;
        const QString kept = directory.filePath(QStringLiteral("jest.ogg"));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString gone = directory.filePath(QStringLiteral("brak.ogg"));
        RecentRecordings recent;
        recent.add(kept);
        recent.add(gone);
        QSignalSpy missing(&recent, &RecentRecordings::missingRecording);
        QSignalSpy changed(&recent, &RecentRecordings::filesChanged);

        QCOMPARE(recent.take(0), QUrl());
        QCOMPARE(missing.count(), 1);
        QCOMPARE(missing.at(0).at(0).toString(),
                 QStringLiteral("Nagranie nie istnieje i zostało usunięte z listy ostatnich "
                                "nagrań: ") +
                     gone);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(recent.files().first(), kept);
        QCOMPARE(RecentRecordings().files().first(), kept);
        QCOMPARE(recent.take(7), QUrl());
        QCOMPARE(missing.count(), 1);
    }
};

QTEST_GUILESS_MAIN(RecentRecordingsTest)
#include "RecentRecordingsTest.moc"
