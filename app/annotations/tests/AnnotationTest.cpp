// The annotation entry, the filter colour, the matcher and the annotation
// file format on real files.
#include <QTemporaryDir>
#include <QtTest>

#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"
#include "annotations/Filter.h"
#include "annotations/TextMatcher.h"
#include "tests/TestFiles.h"
#include "timetext/TimeText.h"
#include "transcripts/Transcript.h"

class AnnotationTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Reads the file at `filePath` into `entries` through a QFile it keeps.
    bool readFile(QFile& file, QList<Annotation*>& entries) {
        return file.open(QIODevice::ReadOnly) && AnnotationFile::read(file, entries);
    }

private Q_SLOTS:
    void textLosesClosingBrackets_data();
    void textLosesClosingBrackets();
    void unchangedTextChangesNothing();
    void timeValueAndString_data();
    void timeValueAndString();
    void kindsOfEntries();
    void filterColourOfAbc();
    void matcherIgnoresCaseAndDiacritics_data();
    void matcherIgnoresCaseAndDiacritics();
    void createdFileReadsEmpty();
    void foreignFileReads();
    void malformedContentFails_data();
    void malformedContentFails();
    void deviceNotReadyFails_data();
    void deviceNotReadyFails();
    void textsSurviveWriteAndRead();
    void editAndRemoveTouchOnlyTheFirstMatch();
    void unmatchedEditAndRemoveKeepContent_data();
    void unmatchedEditAndRemoveKeepContent();
    void appendToForeignRootKeepsEntries();
};

void AnnotationTest::textLosesClosingBrackets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("two brackets") << "a]]b"
                                  << "ab";
    QTest::newRow("CDATA end") << "x]]>y"
                               << "x>y";
    QTest::newRow("other characters stay") << "<&\"'\nłąka"
                                           << "<&\"'\nłąka";
}

void AnnotationTest::textLosesClosingBrackets() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    Annotation entry;
    entry.setText(text);
    QCOMPARE(entry.text(), stored);
}

void AnnotationTest::unchangedTextChangesNothing() {
    Annotation entry;
    QVERIFY(entry.setText(QStringLiteral("note")));
    QVERIFY(!entry.setText(QStringLiteral("note")));
    QCOMPARE(entry.text(), QStringLiteral("note"));
}

void AnnotationTest::timeValueAndString_data() {
    QTest::addColumn<qint64>("rawTime");
    QTest::addColumn<qint64>("shift");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("string");
    QTest::newRow("shifted") << qint64(65000) << qint64(2000) << qint64(67000) << "00:01:07.000";
    QTest::newRow("all fields") << qint64(3723004) << qint64(0) << qint64(3723004)
                                << "01:02:03.004";
    QTest::newRow("100 hours") << qint64(360000000) << qint64(0) << qint64(360000000)
                               << "100:00:00.000";
    // An entry at the very start shows its time too.
    QTest::newRow("zero") << qint64(0) << qint64(0) << qint64(0) << "00:00:00.000";
}

void AnnotationTest::timeValueAndString() {
    QFETCH(qint64, rawTime);
    QFETCH(qint64, shift);
    Annotation entry;
    entry.setRawTime(rawTime);
    entry.setTimeShift(shift);
    QTEST(entry.timeValue(), "value");
    QTEST(entry.timeString(), "string");
}

void AnnotationTest::kindsOfEntries() {
    Annotation note;
    QCOMPARE(note.type(), Annotation::TYPE_ANNOTATION);
    QCOMPARE(note.kind(), QStringLiteral("annotation"));
    note.setProtocol(true);
    QCOMPARE(note.kind(), QStringLiteral("protocol"));
    note.setText(QStringLiteral("one\r\ntwo\nthree\rfour"));
    QCOMPARE(note.plainText(), QStringLiteral("one two three four"));

    auto statement = std::make_unique<Transcript>();
    statement->setRole(QStringLiteral("R"));
    statement->addPhrase({QStringLiteral("line\nbreak"), 1000});
    const Annotation entry(std::move(statement));
    QCOMPARE(entry.type(), Annotation::TYPE_TRANSCRIPT);
    QCOMPARE(entry.kind(), QStringLiteral("transcript"));
    QCOMPARE(entry.text(), QStringLiteral("R:  <br>line\nbreak "));
    QCOMPARE(entry.plainText(), QStringLiteral("R:   line break"));
}

void AnnotationTest::filterColourOfAbc() {
    QTest::ignoreMessage(QtDebugMsg, "produced hash:  440920331");
    const Filter filter(QStringLiteral("abc"));
    QCOMPARE(filter.color().hslHue(), 125);
    QCOMPARE(filter.color().hslSaturation(), 86);
    QCOMPARE(filter.color().lightness(), 64);
    QCOMPARE(filter.color().alpha(), 255);
}

void AnnotationTest::matcherIgnoresCaseAndDiacritics_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("ogonek") << "sad"
                            << "Sąd Okręgowy" << true;
    QTest::newRow("stroke") << "LAWNIK"
                            << "ławnik" << true;
    QTest::newRow("every Polish letter") << "acelnoszz"
                                         << "ĄĆĘŁŃÓŚŹŻ" << true;
    QTest::newRow("diacritic in the wanted text") << "Łódź"
                                                  << "w Lodi" << false;
    QTest::newRow("diacritic in the wanted text found") << "Łódź"
                                                        << "Sąd w LODZ" << true;
    QTest::newRow("absent") << "protokol"
                            << "Sąd" << false;
    QTest::newRow("empty finds all") << ""
                                     << "x" << true;
}

void AnnotationTest::matcherIgnoresCaseAndDiacritics() {
    QFETCH(QString, wanted);
    QFETCH(QString, text);
    QTEST(TextMatcher(wanted).matches(text), "found");
}

void AnnotationTest::createdFileReadsEmpty() {
    const QString name = path(QStringLiteral("created.xml"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(AnnotationFile::create(file));
    file.close();
    const QByteArray content = TestFiles::read(name);
    QVERIFY(content.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(content.contains("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""));
    QVERIFY(content.contains("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 0);
}

void AnnotationTest::foreignFileReads() {
    // No namespace declarations, other children in any order, an Annotation
    // nested deeper, an unknown boolean, a missing Time.
    const QString name = path(QStringLiteral("foreign.xml"));
    QVERIFY(TestFiles::write(
        name, "<?xml version=\"1.0\"?>\n<ArrayOfAnnotation><Author>x</Author>"
              "<Annotation Time=\"PT1M5S\"><Protocol>true</Protocol><Extra/>"
              "<Text>plain <![CDATA[and <cdata>]]> text]</Text><System>false</System>"
              "</Annotation>"
              "<Group><Annotation Time=\"PT1.5S\"><Text><![CDATA[nested]]></Text>"
              "<System>yes</System></Annotation></Group>"
              "<Annotation><Text>no time</Text></Annotation></ArrayOfAnnotation>"));
    QTest::ignoreMessage(QtWarningMsg, "Unknown value: \"yes\"");
    QTest::ignoreMessage(QtWarningMsg,
                         "timespan_to_ms parser error: strings doesn't start with 'PT'");
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->text(), QStringLiteral("plain and <cdata> text"));
    QCOMPARE(entries[0]->rawTime(), qint64(65000));
    QCOMPARE(entries[0]->timeText(), QStringLiteral("PT1M5S"));
    QVERIFY(entries[0]->protocol());
    QVERIFY(!entries[0]->system());
    QCOMPARE(entries[0]->file(), &file);
    QCOMPARE(entries[1]->text(), QStringLiteral("nested"));
    QCOMPARE(entries[1]->rawTime(), qint64(1500));
    QVERIFY(!entries[1]->system());
    QCOMPARE(entries[2]->rawTime(), qint64(0));
    QCOMPARE(entries[2]->timeText(), QString());
    qDeleteAll(entries);
}

void AnnotationTest::malformedContentFails_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("unclosed root") << QByteArray("<ArrayOfAnnotation><Annotation Time=\"PT\">");
    QTest::newRow("text") << QByteArray("not xml at all");
}

void AnnotationTest::malformedContentFails() {
    QFETCH(QByteArray, content);
    const QString name = path(QStringLiteral("malformed.xml"));
    QVERIFY(TestFiles::write(name, content));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".+"));
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(!readFile(file, entries));
    QCOMPARE(entries.size(), 0);
    // A write operation refuses it as well and leaves it as it is.
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    Annotation entry;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".+"));
    QVERIFY(!AnnotationFile::append(file, entry));
    QCOMPARE(TestFiles::read(name), content);
}

void AnnotationTest::deviceNotReadyFails_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    const int closed = QIODevice::NotOpen;
    QTest::newRow("read, closed") << closed << "read"
                                  << "File is not opened!";
    QTest::newRow("read, write-only") << int(QIODevice::WriteOnly) << "read"
                                      << "File is not readable!";
    QTest::newRow("create, read-only") << int(QIODevice::ReadOnly) << "create"
                                       << "File is not writable!";
    QTest::newRow("append, read-only") << int(QIODevice::ReadOnly) << "append"
                                       << "File is not writable!";
    QTest::newRow("edit, write-only") << int(QIODevice::WriteOnly) << "edit"
                                      << "File is not readable!";
    QTest::newRow("remove, closed") << closed << "remove"
                                    << "File is not opened!";
}

void AnnotationTest::deviceNotReadyFails() {
    QFETCH(int, mode);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    const QString name = path(QStringLiteral("ready.xml"));
    const QByteArray content = TestFiles::annotationFile(TestFiles::annotationElement("PT", "a"));
    QVERIFY(TestFiles::write(name, content));
    QFile file(name);
    if (mode != QIODevice::NotOpen) {
        // Opened for writing without emptying it.
        const QIODevice::OpenMode openMode(mode);
        QVERIFY(
            file.open(openMode & QIODevice::WriteOnly ? openMode | QIODevice::Append : openMode));
    }
    QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
    Annotation entry;
    QList<Annotation*> entries;
    bool done = true;
    if (operation == QLatin1String("read")) {
        done = AnnotationFile::read(file, entries);
    } else if (operation == QLatin1String("create")) {
        done = AnnotationFile::create(file);
    } else if (operation == QLatin1String("append")) {
        done = AnnotationFile::append(file, entry);
    } else if (operation == QLatin1String("edit")) {
        done = AnnotationFile::editText(file, entry);
    } else {
        done = AnnotationFile::remove(file, entry);
    }
    QVERIFY(!done);
    QCOMPARE(TestFiles::read(name), content);
}

void AnnotationTest::textsSurviveWriteAndRead() {
    const QString name = path(QStringLiteral("texts.xml"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(AnnotationFile::create(file));
    file.close();
    const QStringList texts = {
        QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ"), QStringLiteral("line one\nline two\n\nend"),
        QStringLiteral("a < b && c > d"), QStringLiteral("\"quoted\" 'single'"),
        QStringLiteral("ends ]]> here")};
    for (int i = 0; i < texts.size(); ++i) {
        Annotation entry;
        entry.setText(texts[i]);
        entry.setTimeText(TimeText::duration(qint64(i + 1) * 1000));
        entry.setProtocol(i == 2);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(AnnotationFile::append(file, entry));
        file.close();
    }
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(entries[i]->text(), QString(texts[i]).remove(QLatin1Char(']')));
        QCOMPARE(entries[i]->rawTime(), qint64(i + 1) * 1000);
        QCOMPARE(entries[i]->protocol(), i == 2);
    }
    qDeleteAll(entries);
}

void AnnotationTest::editAndRemoveTouchOnlyTheFirstMatch() {
    const QString name = path(QStringLiteral("twins.xml"));
    QVERIFY(TestFiles::write(
        name, TestFiles::annotationFile(TestFiles::annotationElement("PT5S", "first") +
                                        TestFiles::annotationElement("PT5S", "second"))));
    QFile file(name);
    Annotation entry;
    entry.setTimeText(QStringLiteral("PT5S"));
    entry.setText(QStringLiteral("edited"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(AnnotationFile::editText(file, entry));
    file.close();
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    file.close();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->text(), QStringLiteral("edited"));
    QCOMPARE(entries[1]->text(), QStringLiteral("second"));
    qDeleteAll(entries);
    entries.clear();

    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(AnnotationFile::remove(file, entry));
    file.close();
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->text(), QStringLiteral("second"));
    qDeleteAll(entries);
}

void AnnotationTest::unmatchedEditAndRemoveKeepContent_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("operation");
    QTest::newRow("edit, no such time") << TestFiles::annotationElement("PT1S", "kept") << "edit";
    QTest::newRow("remove, no such time")
        << TestFiles::annotationElement("PT1S", "kept") << "remove";
    QTest::newRow("edit, no Text element")
        << QByteArray("<Annotation Time=\"PT9S\"><System>false</System></Annotation>") << "edit";
    QTest::newRow("edit, empty Text element")
        << QByteArray("<Annotation Time=\"PT9S\"><Text/></Annotation>") << "edit";
    QTest::newRow("remove, match not below the root")
        << QByteArray("<Group><Annotation Time=\"PT9S\"><Text>kept</Text></Annotation></Group>")
        << "remove";
}

void AnnotationTest::unmatchedEditAndRemoveKeepContent() {
    QFETCH(QByteArray, body);
    QFETCH(QString, operation);
    const QString name = path(QStringLiteral("unmatched.xml"));
    QVERIFY(TestFiles::write(name, TestFiles::annotationFile(body)));
    QFile file(name);
    QList<Annotation*> before;
    QVERIFY(readFile(file, before));
    file.close();
    Annotation entry;
    entry.setTimeText(QStringLiteral("PT9S"));
    entry.setText(QStringLiteral("changed"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(operation == QLatin1String("edit") ? AnnotationFile::editText(file, entry)
                                               : AnnotationFile::remove(file, entry));
    file.close();
    QList<Annotation*> after;
    QVERIFY(readFile(file, after));
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i]->text(), before[i]->text());
        QCOMPARE(after[i]->timeText(), before[i]->timeText());
    }
    qDeleteAll(before);
    qDeleteAll(after);
}

void AnnotationTest::appendToForeignRootKeepsEntries() {
    const QString name = path(QStringLiteral("other-root.xml"));
    QVERIFY(TestFiles::write(name,
                             "<Notes>" + TestFiles::annotationElement("PT3S", "old") + "</Notes>"));
    QFile file(name);
    Annotation entry;
    entry.setTimeText(QStringLiteral("PT4S"));
    entry.setText(QStringLiteral("new"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(AnnotationFile::append(file, entry));
    file.close();
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->text(), QStringLiteral("old"));
    qDeleteAll(entries);
}

QTEST_GUILESS_MAIN(AnnotationTest)
#include "AnnotationTest.moc"
