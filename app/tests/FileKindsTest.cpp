// What a dropped file is, told by its content.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "FileKinds.h"

class FileKindsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows with content are written into a temporary directory under the given name. Rows without
    // content use their path as given: a fixture recording, or, for "missing", a relative name
    // that is never created. Among the .xml files, only the content decides the kind. An
    // annotation list, even an empty one, counts as annotations. A Transcript element counts as a
    // transcript, both in the new layout under ArrayOfAnnotation and in the old one nested under
    // Root and Entries. Any other root element, broken XML or plain text counts as unknown.
    void kinds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        const QString fixtures = QStringLiteral(VERADIN_FIXTURE_DIR "/");
        QTest::newRow("ogg") << fixtures + "speex-mono.ogg" << QByteArray()
                             << int(FileKinds::KIND_RECORDING);
        QTest::newRow("matroska") << fixtures + "mkv-opus-vp8.mkv" << QByteArray()
                                  << int(FileKinds::KIND_RECORDING);
        QTest::newRow("webm") << fixtures + "webm-vorbis-vp8.webm" << QByteArray()
                              << int(FileKinds::KIND_RECORDING);
        QTest::newRow("annotations")
            << "notes.xml"
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfAnnotation "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><Annotation "
                          "Time=\"PT5S\"><Text>Sąd</Text></Annotation></ArrayOfAnnotation>")
            << int(FileKinds::KIND_ANNOTATIONS);
        QTest::newRow("empty annotation file")
            << "empty.xml" << QByteArray("<?xml version=\"1.0\"?><ArrayOfAnnotation/>")
            << int(FileKinds::KIND_ANNOTATIONS);
        QTest::newRow("transcript, new layout")
            << "new.xml"
            << QByteArray("<ArrayOfAnnotation From=\"PT0S\"><Transcript Time=\"PT1S\"><Phrase "
                          "Time=\"PT1S\">Proszę wstać</Phrase></Transcript></ArrayOfAnnotation>")
            << int(FileKinds::KIND_TRANSCRIPT);
        QTest::newRow("transcript, old layout")
            << "old.xml"
            << QByteArray("<Root><Entries><Transcript Time=\"PT1S\"/></Entries></Root>")
            << int(FileKinds::KIND_TRANSCRIPT);
        QTest::newRow("other xml")
            << "other.xml" << QByteArray("<html><body/></html>") << int(FileKinds::KIND_UNKNOWN);
        QTest::newRow("broken xml")
            << "broken.xml" << QByteArray("<ArrayOfAnnotation><a>") << int(FileKinds::KIND_UNKNOWN);
        QTest::newRow("text") << "notes.txt" << QByteArray("Sąd Rejonowy")
                              << int(FileKinds::KIND_UNKNOWN);
        QTest::newRow("missing") << "missing.ogg" << QByteArray() << int(FileKinds::KIND_UNKNOWN);
    }
    void kinds() {
        QFETCH(QString, path);
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QTemporaryDir directory;
        // Files are written only when there is content; an empty array marks a file that already
        // exists or one that must stay missing.
        if (!content.isEmpty()) {
            path = directory.filePath(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        } else if (!QFileInfo(path).isAbsolute()) {
            path = directory.filePath(path);
        }
        // The static check on a path and the instance check on a file URL must agree for every
        // row.
        QCOMPARE(int(FileKinds::kindOfFile(path)), kind);
        QCOMPARE(FileKinds().kindOf(QUrl::fromLocalFile(path)), kind);
    }
};

QTEST_GUILESS_MAIN(FileKindsTest)
#include "FileKindsTest.moc"
