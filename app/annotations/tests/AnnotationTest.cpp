// The annotation entry, the filter colour, the matcher and the annotation
// file format on real files.
#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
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
    // One temporary directory serves every test slot and is removed with the test object. Each
    // slot writes its own file name. createdFileReadsEmpty's directory listing relies on it being
    // the first slot that writes here, since slots run in their declared order.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Reads the file at `filePath` into `entries` through a QFile it keeps.
    bool readFile(QFile& file, QList<Annotation*>& entries) {
        // read needs a device that is open and readable. Each entry it creates points back at this
        // QFile, so the file must outlive the entries' use.
        return file.open(QIODevice::ReadOnly) && AnnotationFile::read(file, entries);
    }

private Q_SLOTS:
    void storableText_data();
    void storableText();
    void unchangedTextChangesNothing();
    void timeValueAndString_data();
    void timeValueAndString();
    void kindsOfEntries();
    void filterColourOfAbc();
    void matcherIgnoresCaseAndDiacritics_data();
    void matcherIgnoresCaseAndDiacritics();
    void createdFileReadsEmpty();
    void foreignFileReads();
    void refusedContentIsLeftAlone_data();
    void refusedContentIsLeftAlone();
    void deviceNotReadyFails_data();
    void deviceNotReadyFails();
    void textsSurviveWriteAndRead();
    void editAndRemoveAddressTimeAndText();
    void editReplacesAnyTextForm_data();
    void editReplacesAnyTextForm();
    void missingNoteFailsAndKeepsContent_data();
    void missingNoteFailsAndKeepsContent();
    void encodingIsKeptReadable_data();
    void encodingIsKeptReadable();
};

// storable must yield text that an XML reader returns unchanged. "]]>" and markup stay as they
// are. CR LF and a lone CR become LF, which is what an XML parser makes of them. Characters that
// XML 1.0 does not allow, such as control characters, lone surrogates and U+FFFE, become U+FFFD,
// and a warning is logged.
void AnnotationTest::storableText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warned");
    QTest::newRow("brackets and CDATA ends stay") << "a]]b ]]> ]"
                                                  << "a]]b ]]> ]" << false;
    QTest::newRow("markup, quotes, Polish, emoji stay")
        << QString::fromUtf8("<&\"'\n\tłąka 😀") << QString::fromUtf8("<&\"'\n\tłąka 😀") << false;
    QTest::newRow("line ends as XML reads them") << "a\r\nb\rc"
                                                 << "a\nb\nc" << false;
    QTest::newRow("control characters") << QString::fromUtf8("a\x01"
                                                             "b\x1f")
                                        << QString::fromUtf8("a\uFFFDb\uFFFD") << true;
    QTest::newRow("lone surrogate and U+FFFE")
        << QString(QChar(0xD800)) + QChar(0xFFFE) << QString(2, QChar(0xFFFD)) << true;
}

void AnnotationTest::storableText() {
    QFETCH(QString, text);
    QFETCH(bool, warned);
    // ignoreMessage hides the U+FFFD warning, and the test fails if that warning is not logged.
    if (warned) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("U\\+FFFD"));
    }
    QTEST(AnnotationFile::storable(text), "stored");
}

void AnnotationTest::unchangedTextChangesNothing() {
    Annotation entry;
    QVERIFY(entry.setText(QStringLiteral("note")));
    // setText returns whether the text changed, so setting the same text again returns false.
    QVERIFY(!entry.setText(QStringLiteral("note")));
    QCOMPARE(entry.text(), QStringLiteral("note"));
}

// timeValue is rawTime plus the shift: 65000 + 2000 = 67000 ms, shown as 00:01:07.000. 3723004 ms
// is 1 h 2 min 3 s 4 ms. Hours go past two digits.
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
    // Every form of line break becomes a single space.
    QCOMPARE(note.plainText(), QStringLiteral("one two three four"));

    auto statement = std::make_unique<Transcript>();
    statement->setRole(QStringLiteral("R"));
    statement->addPhrase({QStringLiteral("line\nbreak"), 1000});
    // The entry takes the transcript by unique_ptr. Its text is the role, "  <br>", then each
    // phrase followed by a space.
    const Annotation entry(std::move(statement));
    QCOMPARE(entry.type(), Annotation::TYPE_TRANSCRIPT);
    QCOMPARE(entry.kind(), QStringLiteral("transcript"));
    QCOMPARE(entry.text(), QStringLiteral("R:  <br>line\nbreak "));
    // <br> and the \n each become one space. The spaces are not merged, which gives three after
    // "R:", and the trailing space is dropped.
    QCOMPARE(entry.plainText(), QStringLiteral("R:   line break"));
}

// The filter's colour is derived from its name. The constructor logs a debug line, which must
// match this one exactly, and the values checked here are fixed results for "abc". Any change to
// how the colour is derived changes them.
void AnnotationTest::filterColourOfAbc() {
    QTest::ignoreMessage(QtDebugMsg, "produced hash:  440920331");
    const Filter filter(QStringLiteral("abc"));
    QCOMPARE(filter.color().hslHue(), 125);
    QCOMPARE(filter.color().hslSaturation(), 86);
    QCOMPARE(filter.color().lightness(), 64);
    QCOMPARE(filter.color().alpha(), 255);
}

// Case and Polish diacritics are folded on both sides. "Łódź" matches "LODZ" but is not found in
// "w Lodi". An empty wanted text matches any text.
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
    QString error;
    // Replace writes an empty note document that has the XML declaration and two schema namespace
    // declarations.
    QVERIFY(AnnotationFile::create(name, AnnotationFile::Creation::Replace, error));
    const QByteArray content = TestFiles::read(name);
    QVERIFY(content.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QVERIFY(content.contains("xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""));
    QVERIFY(content.contains("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 0);

    // Kept, or replaced whole (even when it was no note file).
    const QByteArray other = "not xml";
    QVERIFY(TestFiles::write(name, other));
    // KeepExisting leaves an existing file alone even when it is not XML. Replace overwrites it
    // with the same bytes a fresh file gets.
    QVERIFY(AnnotationFile::create(name, AnnotationFile::Creation::KeepExisting, error));
    QCOMPARE(TestFiles::read(name), other);
    QVERIFY(AnnotationFile::create(name, AnnotationFile::Creation::Replace, error));
    QCOMPARE(TestFiles::read(name), content);
    // Only the created file remains: no temporary or backup file is left in the directory.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("created.xml")});
}

// Root and Annotation elements are found regardless of namespace declarations or unknown siblings.
// A note inside Group is read too. Text joins plain parts and CDATA. Time parses as a duration:
// PT1M5S is 65000 ms and PT1.5S is 1500 ms.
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
    // Both warnings must come with this exact wording. An unknown boolean reads as false, and a
    // missing Time is logged as a parse error.
    QTest::ignoreMessage(QtWarningMsg, "Unknown value: \"yes\"");
    QTest::ignoreMessage(QtWarningMsg,
                         "timespan_to_ms parser error: strings doesn't start with 'PT'");
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->text(), QStringLiteral("plain and <cdata> text]"));
    QCOMPARE(entries[0]->rawTime(), qint64(65000));
    QCOMPARE(entries[0]->timeText(), QStringLiteral("PT1M5S"));
    QVERIFY(entries[0]->protocol());
    QVERIFY(!entries[0]->system());
    // Every entry points at the QFile it was read from.
    QCOMPARE(entries[0]->file(), &file);
    QCOMPARE(entries[1]->text(), QStringLiteral("nested"));
    QCOMPARE(entries[1]->rawTime(), qint64(1500));
    QVERIFY(!entries[1]->system());
    QCOMPARE(entries[2]->rawTime(), qint64(0));
    QCOMPARE(entries[2]->timeText(), QString());
    // Listed at 0 and marked so.
    QVERIFY(entries[2]->timeUnreadable());
    QVERIFY(!entries[0]->timeUnreadable() && !entries[1]->timeUnreadable());
    // The caller owns the entries that read returns.
    qDeleteAll(entries);
}

// reason is a fragment that the error text must contain. For unclosed markup that fragment names
// the line.
void AnnotationTest::refusedContentIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << QByteArray() << "niepoprawny XML";
    QTest::newRow("unclosed root") << QByteArray("<ArrayOfAnnotation><Annotation Time=\"PT\">")
                                   << "niepoprawny XML w wierszu 1";
    QTest::newRow("text") << QByteArray("not xml at all") << "niepoprawny XML";
    QTest::newRow("another root") << QByteArray("<Notes>" +
                                                TestFiles::annotationElement("PT3S", "old") +
                                                "</Notes>")
                                  << "element główny \"Notes\"";
    // Would overflow the stack of a recursive parser.
    QTest::newRow("40,000 levels")
        << QByteArray("<ArrayOfAnnotation>") + QByteArray("<a>").repeated(40000) +
               QByteArray("</a>").repeated(40000) + QByteArray("</ArrayOfAnnotation>")
        << "zagnieżdżony";
}

// Neither read nor written: not a note file, or not one any program wrote.
void AnnotationTest::refusedContentIsLeftAlone() {
    // A refused file gives no entries and an error that starts with its path and names the reason.
    // An append to it fails for the same reason. The file's bytes stay as they were written.
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString name = path(QStringLiteral("refused.xml"));
    QVERIFY(TestFiles::write(name, content));
    // Each ignoreMessage covers one critical message, so each of the two failing calls gets its
    // own.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".+"));
    QFile file(name);
    QList<Annotation*> entries;
    QString error;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!AnnotationFile::read(file, entries, &error));
    QCOMPARE(entries.size(), 0);
    QVERIFY2(error.startsWith(name) && error.contains(reason), qPrintable(error));
    Annotation entry;
    entry.setTimeText(QStringLiteral("PT1S"));
    entry.setRawTime(1000);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".+"));
    QVERIFY(!AnnotationFile::append(name, entry, error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(TestFiles::read(name), content);
}

// read must refuse both a closed device and a device that is open but not readable, with these
// exact critical messages.
void AnnotationTest::deviceNotReadyFails_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("closed") << int(QIODevice::NotOpen) << "File is not opened!";
    QTest::newRow("write-only") << int(QIODevice::WriteOnly) << "File is not readable!";
}

void AnnotationTest::deviceNotReadyFails() {
    QFETCH(int, mode);
    QFETCH(QString, message);
    const QString name = path(QStringLiteral("ready.xml"));
    const QByteArray content = TestFiles::annotationFile(TestFiles::annotationElement("PT", "a"));
    QVERIFY(TestFiles::write(name, content));
    QFile file(name);
    if (mode != QIODevice::NotOpen) {
        // Append keeps a write-only open from truncating the content that the last check compares.
        QVERIFY(file.open(QIODevice::OpenMode(mode) | QIODevice::Append));
    }
    QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());
    QList<Annotation*> entries;
    QVERIFY(!AnnotationFile::read(file, entries));
    QCOMPARE(TestFiles::read(name), content);
}

// Each text is appended to a newly created file and read back unchanged. The times run 1000 to
// 7000 ms, and only the third text is a protocol note. The texts include "]]>" sequences, a tab,
// an emoji, a ligature and a zero-width space.
void AnnotationTest::textsSurviveWriteAndRead() {
    const QString name = path(QStringLiteral("texts.xml"));
    QString error;
    QVERIFY(AnnotationFile::create(name, AnnotationFile::Creation::Replace, error));
    const QStringList texts = {
        QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ"), QStringLiteral("line one\nline two\n\nend"),
        QStringLiteral("a < b && c > d"),         QStringLiteral("\"quoted\" 'single'"),
        QStringLiteral("art. 5 [ust. 2]"),        QStringLiteral("ends ]]> here ]]]]>> and ]]"),
        QString::fromUtf8("\t😀 ﬁ \u200B")};
    for (int i = 0; i < texts.size(); ++i) {
        Annotation entry;
        entry.setText(texts[i]);
        entry.setRawTime(qint64(i + 1) * 1000);
        entry.setTimeText(TimeText::duration(entry.rawTime()));
        entry.setProtocol(i == 2);
        QVERIFY2(AnnotationFile::append(name, entry, error), qPrintable(error));
    }
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(entries[i]->text(), texts[i]);
        QCOMPARE(entries[i]->rawTime(), qint64(i + 1) * 1000);
        QCOMPARE(entries[i]->protocol(), i == 2);
    }
    qDeleteAll(entries);
    // Another second is one more note; the same second is refused.
    Annotation twin;
    twin.setRawTime(1000);
    twin.setTimeText(QStringLiteral("PT1S"));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("już istnieje"));
    QVERIFY(!AnnotationFile::append(name, twin, error));
    QCOMPARE(error, QStringLiteral("Adnotacja dla danego czas i wybranego pliku już istnieje."));
}

// Two notes in one second (another program wrote them): the one meant is
// the one with that text.
void AnnotationTest::editAndRemoveAddressTimeAndText() {
    // Two notes share PT5S, so editText and remove pick the note whose text matches. The note
    // inside Group is found as well. In the end only "edited" remains.
    const QString name = path(QStringLiteral("twins.xml"));
    QVERIFY(TestFiles::write(name, TestFiles::annotationFile(
                                       TestFiles::annotationElement("PT5S", "first") +
                                       TestFiles::annotationElement("PT5S", "second") + "<Group>" +
                                       TestFiles::annotationElement("PT6S", "deep") + "</Group>")));
    Annotation second;
    second.setTimeText(QStringLiteral("PT5S"));
    second.setText(QStringLiteral("second"));
    QString error;
    QVERIFY(AnnotationFile::editText(name, second, QStringLiteral("edited"), error));
    Annotation first;
    first.setTimeText(QStringLiteral("PT5S"));
    first.setText(QStringLiteral("first"));
    QVERIFY(AnnotationFile::remove(name, first, error));
    // A note listed from below the root goes too.
    Annotation deep;
    deep.setTimeText(QStringLiteral("PT6S"));
    deep.setText(QStringLiteral("deep"));
    QVERIFY(AnnotationFile::remove(name, deep, error));
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->text(), QStringLiteral("edited"));
    qDeleteAll(entries);
}

// text is what read gives for each form of the Text element. White space outside CDATA is dropped,
// but inside CDATA it is kept: "\r\n  <![CDATA[ x ]]>\r\n" gives " x ". Text that is only white
// space, even from a character reference, reads as empty.
void AnnotationTest::editReplacesAnyTextForm_data() {
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty Text element")
        << QByteArray("<Annotation Time=\"PT9S\"><Text/></Annotation>") << "";
    QTest::newRow("no Text element")
        << QByteArray("<Annotation Time=\"PT9S\"><System>false</System></Annotation>") << "";
    QTest::newRow("text and CDATA mixed")
        << QByteArray("<Annotation Time=\"PT9S\"><Text>a <![CDATA[<b>]]> c</Text></Annotation>")
        << "a <b> c";
    // As other programs write them.
    QTest::newRow("CRLF line ends")
        << QByteArray("<Annotation Time=\"PT9S\"><Text>one\r\ntwo</Text></Annotation>")
        << "one\ntwo";
    QTest::newRow("CDATA between line breaks")
        << QByteArray(
               "<Annotation Time=\"PT9S\"><Text>\r\n  <![CDATA[ x ]]>\r\n</Text></Annotation>")
        << " x ";
    QTest::newRow("only white space")
        << QByteArray("<Annotation Time=\"PT9S\"><Text> &#32;\n</Text></Annotation>") << "";
}

// The note as read is the note the writer finds.
void AnnotationTest::editReplacesAnyTextForm() {
    QFETCH(QByteArray, element);
    QFETCH(QString, text);
    const QString name = path(QStringLiteral("forms.xml"));
    QVERIFY(TestFiles::write(name, TestFiles::annotationFile(element)));
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->text(), text);
    QString error;
    // editText must find the note from the entry exactly as read. The new text contains "]]>" to
    // prove that it is written in a form read gives back.
    QVERIFY2(AnnotationFile::editText(name, *entries[0], QStringLiteral("nowy ]]> tekst"), error),
             qPrintable(error));
    qDeleteAll(entries);
    entries.clear();
    // readFile opens the file again, so the earlier open must be closed first.
    file.close();
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0]->text(), QStringLiteral("nowy ]]> tekst"));
    qDeleteAll(entries);
}

// The file holds only "kept" at PT1S. A time that is not there, or that time with other text,
// names no note.
void AnnotationTest::missingNoteFailsAndKeepsContent_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("timeText");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit, no such time") << "edit"
                                        << "PT2S"
                                        << "kept";
    QTest::newRow("remove, no such time") << "remove"
                                          << "PT2S"
                                          << "kept";
    QTest::newRow("edit, text changed by another program") << "edit"
                                                           << "PT1S"
                                                           << "old";
    QTest::newRow("remove, text changed by another program") << "remove"
                                                             << "PT1S"
                                                             << "old";
}

void AnnotationTest::missingNoteFailsAndKeepsContent() {
    QFETCH(QString, operation);
    QFETCH(QString, timeText);
    QFETCH(QString, text);
    const QString name = path(QStringLiteral("unmatched.xml"));
    const QByteArray content =
        TestFiles::annotationFile(TestFiles::annotationElement("PT1S", "kept"));
    QVERIFY(TestFiles::write(name, content));
    Annotation entry;
    entry.setTimeText(timeText);
    entry.setText(text);
    QString error;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("nie ma już w pliku"));
    // Either operation must fail, log the critical message, return an error starting with the path
    // and leave the bytes unchanged.
    QVERIFY(operation == QLatin1String("edit")
                ? !AnnotationFile::editText(name, entry, QStringLiteral("changed"), error)
                : !AnnotationFile::remove(name, entry, error));
    QVERIFY2(error.startsWith(name), qPrintable(error));
    QCOMPARE(TestFiles::read(name), content);
}

void AnnotationTest::encodingIsKeptReadable_data() {
    QTest::addColumn<QByteArray>("content");
    const QString note = QString::fromUtf8("Sąd: świadek Żaneta");
    const QByteArray body = "<ArrayOfAnnotation><Annotation Time=\"PT1S\"><Text>";
    const QByteArray end = "</Text></Annotation></ArrayOfAnnotation>";
    QTextCodec* latin2 = QTextCodec::codecForName("ISO-8859-2");
    // The text is encoded with the Latin-2 codec, which matches the encoding the declaration
    // names.
    QTest::newRow("declared Latin-2") << "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>" + body +
                                             latin2->fromUnicode(note) + end;
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                          QString::fromUtf8(body) + note + QString::fromUtf8(end);
    // FF FE is the UTF-16 byte order mark. The UTF-16 code units of the whole document follow it.
    QByteArray bytes("\xff\xfe");
    bytes.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    QTest::newRow("UTF-16 with a BOM") << bytes;
    QTest::newRow("UTF-8, no declaration") << body + note.toUtf8() + end;
}

// Written back whole in UTF-8 with a declaration saying so; every letter as
// it was.
void AnnotationTest::encodingIsKeptReadable() {
    // append reads each encoding and writes the whole file back as UTF-8. The file must have
    // exactly one declaration, saying utf-8, and both notes must read back with every letter
    // intact.
    QFETCH(QByteArray, content);
    const QString name = path(QStringLiteral("encoded.xml"));
    QVERIFY(TestFiles::write(name, content));
    Annotation entry;
    entry.setRawTime(2000);
    entry.setTimeText(QStringLiteral("PT2S"));
    entry.setText(QString::fromUtf8("Łódź"));
    QString error;
    QVERIFY2(AnnotationFile::append(name, entry, error), qPrintable(error));
    const QByteArray written = TestFiles::read(name);
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QCOMPARE(written.count("<?xml"), 1);
    QFile file(name);
    QList<Annotation*> entries;
    QVERIFY(readFile(file, entries));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->text(), QString::fromUtf8("Sąd: świadek Żaneta"));
    QCOMPARE(entries[1]->text(), QString::fromUtf8("Łódź"));
    qDeleteAll(entries);
}

// Nothing here paints, so no GUI application is needed.
QTEST_GUILESS_MAIN(AnnotationTest)
#include "AnnotationTest.moc"
