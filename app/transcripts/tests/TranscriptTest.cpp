// Transcript statements (text, highlight, split, merge, escaping) and the
// transcript reader on real files of both layouts.
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "tests/TestFiles.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"
#include "transcripts/TranscriptReader.h"

namespace {

// Role R, name N, surname S; P1 at 1,000 ms and P2 at 1,800 ms.
void fillExample(Transcript& entry) {
    // The tests expect a statement to end 2,000 ms after its last phrase starts, so this example
    // runs from 1,000 to 3,800 ms.
    entry.setRole(QStringLiteral("R"));
    entry.setPersonName(QStringLiteral("N"));
    entry.setPersonSurname(QStringLiteral("S"));
    entry.addPhrase({QStringLiteral("P1"), 1000});
    entry.addPhrase({QStringLiteral("P2"), 1800});
}

// The row text the tests expect: role, a colon, name and surname, then a <br>, then each phrase
// followed by one space. kFirst and kSecond are the same text with one phrase wrapped in <u><b> as
// the highlighted one.
const QString kPlain = QStringLiteral("R: N S<br>P1 P2 ");
const QString kFirst = QStringLiteral("R: N S<br><u><b>P1</b></u> P2 ");
const QString kSecond = QStringLiteral("R: N S<br>P1 <u><b>P2</b></u> ");

// Phrase texts in the order phrases() returns them; phrasesKeepTimeOrder checks that this order is
// time order.
QStringList phraseTexts(const Transcript& entry) {
    QStringList texts;
    for (const Transcript::Phrase& phrase : entry.phrases()) {
        texts << phrase.text;
    }
    return texts;
}

} // namespace

// One temporary directory serves every test function of the object, and each read writes the same
// file name in it.
class TranscriptTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Reads `content` as a transcript file.
    bool readContent(const QByteArray& content, std::vector<TranscriptReader::Entry>& entries) {
        // Each call overwrites the same path, so one test's content replaces the file the previous
        // test left.
        const QString path = m_dir.filePath(QStringLiteral("transcript.xml"));
        if (!TestFiles::write(path, content)) {
            return false;
        }
        QFile file(path);
        // The file has to be opened here, because the reader fails on a device that is not open
        // and readable.
        return file.open(QIODevice::ReadOnly) &&
               TranscriptReader::readTranscriptFile(file, entries);
    }

private Q_SLOTS:
    void exampleTextAndRange();
    void highlightFollowsPosition_data();
    void highlightFollowsPosition();
    void splitAndMerge();
    void splitRefusals_data();
    void splitRefusals();
    void phrasesKeepTimeOrder();
    void fileTextsAreEscaped();
    void labels_data();
    void labels();
    void newLayoutWithDetails();
    void oldLayout();
    void arrayWithoutTranscript();
    void unreadableContent_data();
    void unreadableContent();
};

void TranscriptTest::exampleTextAndRange() {
    Transcript entry;
    fillExample(entry);
    QCOMPARE(entry.text(), kPlain);
    QCOMPARE(entry.startTime(), qint64(1000));
    // 3,800 is P2's 1,800 ms plus 2,000 ms. plainText below turns the <br> into a space and drops
    // the trailing space.
    QCOMPARE(entry.endTime(), qint64(3800));
    QCOMPARE(entry.plainText(), QStringLiteral("R: N S P1 P2"));
}

// Each row sets its positions in order, then checks the text and highlighted(). A position
// highlights the last phrase starting at or before it, up to the end time inclusive: 3,800 still
// highlights P2, while 3,801 clears it. A position before the first phrase clears an earlier
// highlight, as 1,200 then 900 shows.
void TranscriptTest::highlightFollowsPosition_data() {
    QTest::addColumn<QList<qlonglong>>("positions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("second phrase") << QList<qlonglong>{1900} << kSecond << true;
    QTest::newRow("start is the first phrase") << QList<qlonglong>{1000} << kFirst << true;
    QTest::newRow("end still the last phrase") << QList<qlonglong>{3800} << kSecond << true;
    QTest::newRow("past the end") << QList<qlonglong>{1900, 3801} << kPlain << false;
    QTest::newRow("before, never highlighted") << QList<qlonglong>{500} << kPlain << false;
    QTest::newRow("before, after a highlight") << QList<qlonglong>{1200, 900} << kPlain << false;
}

void TranscriptTest::highlightFollowsPosition() {
    QFETCH(QList<qlonglong>, positions);
    Transcript entry;
    fillExample(entry);
    for (const qlonglong position : positions) {
        entry.setPosition(position);
    }
    QTEST(entry.text(), "text");
    QTEST(entry.highlighted(), "highlighted");
}

void TranscriptTest::splitAndMerge() {
    Transcript entry;
    fillExample(entry);
    // Splitting at 1,500 ms keeps P1 and moves P2 into a new statement. The kept statement now
    // ends at 3,000 (P1 plus 2,000 ms), and the piece keeps the role. With true the piece's uuid
    // differs from the entry's; with false, below, the uuids are equal.
    const std::unique_ptr<Transcript> piece = entry.split(1500, true);
    QVERIFY(piece);
    QCOMPARE(phraseTexts(entry), QStringList{QStringLiteral("P1")});
    QCOMPARE(entry.startTime(), qint64(1000));
    QCOMPARE(entry.endTime(), qint64(3000));
    QCOMPARE(entry.text(), QStringLiteral("R: N S<br>P1 "));
    QCOMPARE(phraseTexts(*piece), QStringList{QStringLiteral("P2")});
    QCOMPARE(piece->startTime(), qint64(1800));
    QCOMPARE(piece->endTime(), qint64(3800));
    QCOMPARE(piece->role(), QStringLiteral("R"));
    QVERIFY(piece->uuid() != entry.uuid());

    // 500 ms is before the only phrase left, so there is nothing to keep and no piece comes back.
    const std::unique_ptr<Transcript> samePiece = entry.split(500, false);
    QVERIFY(!samePiece);
    // Merging the piece back restores both phrases, the 3,800 ms end time and the original text.
    entry.mergeFrom(*piece);
    QCOMPARE(phraseTexts(entry), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    QCOMPARE(entry.endTime(), qint64(3800));
    QCOMPARE(entry.text(), kPlain);

    // A split exactly at a later phrase's start (1,800) succeeds, while a split at the first
    // phrase's start is refused (see splitRefusals).
    const std::unique_ptr<Transcript> shared = entry.split(1800, false);
    QVERIFY(shared);
    QCOMPARE(shared->uuid(), entry.uuid());
}

// Each row is refused for one of these reasons: no phrase lies before the point to keep (900,
// 1,000), no phrase lies after it to move (5,000), or there is only one phrase. In every case the
// entry keeps all its phrases.
void TranscriptTest::splitRefusals_data() {
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("phrases");
    QTest::newRow("before every phrase") << qint64(900) << 2;
    QTest::newRow("at the first phrase") << qint64(1000) << 2;
    QTest::newRow("after every phrase") << qint64(5000) << 2;
    QTest::newRow("a single phrase") << qint64(1500) << 1;
}

void TranscriptTest::splitRefusals() {
    QFETCH(qint64, at);
    QFETCH(int, phrases);
    Transcript entry;
    entry.addPhrase({QStringLiteral("P1"), 1000});
    if (phrases == 2) {
        entry.addPhrase({QStringLiteral("P2"), 1800});
    }
    QVERIFY(!entry.split(at, true));
    QCOMPARE(entry.phrases().size(), phrases);
}

// Phrases come back sorted by time whatever order they were added in, and the end time is 3,000
// plus 2,000 ms.
void TranscriptTest::phrasesKeepTimeOrder() {
    Transcript entry;
    entry.addPhrase({QStringLiteral("c"), 3000});
    entry.addPhrase({QStringLiteral("a"), 1000});
    entry.addPhrase({QStringLiteral("b"), 2000});
    QCOMPARE(phraseTexts(entry),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(entry.startTime(), qint64(1000));
    QCOMPARE(entry.endTime(), qint64(5000));
}

// Role, name, surname and phrase texts come out HTML-escaped (<, >, & and quotes), so markup from
// a file shows as text. Only the statement's own <br> and highlight tags stay markup.
void TranscriptTest::fileTextsAreEscaped() {
    Transcript entry;
    entry.setRole(QStringLiteral("<a href=\"http://x\">Sędzia</a>"));
    entry.setPersonName(QStringLiteral("Jan & syn"));
    entry.setPersonSurname(QStringLiteral("<b>Nowak</b>"));
    entry.addPhrase({QStringLiteral("<img src=\"file:///etc/passwd\">"), 1000});
    entry.addPhrase({QStringLiteral("<span style=\"font-size:90pt\">x</span>"), 2000});
    const QString escaped = QStringLiteral(
        "&lt;a href=&quot;http://x&quot;&gt;Sędzia&lt;/a&gt;: Jan &amp; syn "
        "&lt;b&gt;Nowak&lt;/b&gt;<br>&lt;img src=&quot;file:///etc/passwd&quot;&gt; ");
    QCOMPARE(entry.text(), escaped + QStringLiteral("&lt;span style=&quot;font-size:90pt&quot;"
                                                    "&gt;x&lt;/span&gt; "));
    // 2,500 ms falls in the second phrase, whose escaped text gets wrapped in the highlight tags.
    entry.setPosition(2500);
    QCOMPARE(entry.text(),
             escaped + QStringLiteral("<u><b>&lt;span style=&quot;font-size:90pt&quot;"
                                      "&gt;x&lt;/span&gt;</b></u> "));
    // The PDF prints what the row shows, without the highlight.
    QCOMPARE(entry.printedText(),
             escaped + QStringLiteral("&lt;span style=&quot;font-size:90pt&quot;"
                                      "&gt;x&lt;/span&gt; "));
}

// Codes map to labels case-sensitively, so "pro" is unknown. An empty or unknown code gives the
// unknown label: lower-case for recording type and mode, capitalised for transcription type.
void TranscriptTest::labels_data() {
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("recording SEN") << "RecordingType"
                                   << "SEN"
                                   << "e-uzasadnienie";
    QTest::newRow("recording PRO") << "RecordingType"
                                   << "PRO"
                                   << "e-protokół";
    QTest::newRow("recording pro") << "RecordingType"
                                   << "pro"
                                   << "nieznany";
    QTest::newRow("mode EU") << "TranscriptionMode"
                             << "EU"
                             << "e-uzasadnienie";
    QTest::newRow("mode EP") << "TranscriptionMode"
                             << "EP"
                             << "e-protokół";
    QTest::newRow("mode missing") << "TranscriptionMode"
                                  << ""
                                  << "nieznany";
    QTest::newRow("type AT") << "TranscriptionType"
                             << "AT"
                             << "Rozpoznanie ARM";
    QTest::newRow("type FT") << "TranscriptionType"
                             << "FT"
                             << "Transkrypcja";
    QTest::newRow("type CFT") << "TranscriptionType"
                              << "CFT"
                              << "Korekta transkrypcji";
    QTest::newRow("type XYZ") << "TranscriptionType"
                              << "XYZ"
                              << "Nieznany";
}

void TranscriptTest::labels() {
    QFETCH(QString, attribute);
    QFETCH(QString, code);
    std::vector<TranscriptReader::Entry> entries;
    // Reading an ArrayOfAnnotation that has only this one attribute logs this timespan warning.
    // ignoreMessage keeps it out of the output and fails the test if it is never logged.
    QTest::ignoreMessage(QtWarningMsg,
                         "timespan_to_ms parser error: strings doesn't start with 'PT'");
    // A self-closing ArrayOfAnnotation with no Transcript child still yields one entry, and that
    // entry carries the details.
    QVERIFY(readContent("<ArrayOfAnnotation " + attribute.toUtf8() + "=\"" + code.toUtf8() + "\"/>",
                        entries));
    QCOMPARE(entries.size(), size_t(1));
    // Picks the Details property that exposes the label for the attribute under test.
    const char* property = attribute == QLatin1String("RecordingType")       ? "recordingType"
                           : attribute == QLatin1String("TranscriptionMode") ? "transcriptionMode"
                                                                             : "transcriptionType";
    // The plain Values are wrapped in Details and read by property name through the meta-object
    // system.
    QTEST(Details(*entries.front().details).property(property).toString(), "label");
}

void TranscriptTest::newLayoutWithDetails() {
    std::vector<TranscriptReader::Entry> entries;
    QVERIFY(readContent(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<ArrayOfAnnotation From=\"PT1H30M\" To=\"PT2H\" RequestDate=\"2026-03-01T10:15:00\" "
        "RealizationDate=\"not a date\" RecordingType=\"PRO\" TranscriptionType=\"FT\" "
        "TranscriptionMode=\"EP\" Quality=\"dobra\" TranscriptionSource=\"ARM\" "
        "RequestByVns=\"VNS/1\">"
        "<Transcript Time=\"PT5S\"><Role>Sędzia</Role><Role>Przewodniczący</Role>"
        "<Function>sędzia</Function><!-- comment -->"
        "<Person><Title>dr</Title><Name>Anna</Name><Surname>Kowalska</Surname></Person>"
        "<Phrase Time=\"PT7S\">  druga \n fraza\n </Phrase><Phrase "
        "Time=\"PT5.5S\">Pierwsza</Phrase>"
        "</Transcript>"
        "<Transcript Time=\"PT9S\"><Phrase Time=\"PT9S\">ignored</Phrase></Transcript>"
        "</ArrayOfAnnotation>",
        entries));
    // Only the first Transcript child of the array is read; the one at PT9S is dropped.
    QCOMPARE(entries.size(), size_t(1));
    QVERIFY(entries.front().details);
    const Transcript& entry = *entries.front().statement;
    QCOMPARE(entries.front().time, qint64(5000));
    QCOMPARE(entries.front().timeText, QStringLiteral("PT5S"));
    // Of two Role elements the last one is kept. The XML comment does not disturb reading
    // Function.
    QCOMPARE(entry.role(), QStringLiteral("Przewodniczący"));
    QCOMPARE(entry.function(), QStringLiteral("sędzia"));
    QCOMPARE(entry.personName(), QStringLiteral("Anna"));
    QCOMPARE(entry.personSurname(), QStringLiteral("Kowalska"));
    // Phrases are sorted by time (5.5 s before 7 s). Leading and trailing white space of a phrase
    // is trimmed, but the inner newline and spaces are kept.
    QCOMPARE(phraseTexts(entry),
             (QStringList{QStringLiteral("Pierwsza"), QStringLiteral("druga \n fraza")}));
    // The start time is the first phrase's 5,500 ms, not the statement's own Time of 5,000 ms.
    QCOMPARE(entry.startTime(), qint64(5500));
    const Details d(*entries.front().details);
    // From and To are held in seconds: PT1H30M is 5,400 s and PT2H is 7,200 s.
    QCOMPARE(d.from(), 5400.0);
    QCOMPARE(d.to(), 7200.0);
    QCOMPARE(d.requestDate(), QDateTime(QDate(2026, 3, 1), QTime(10, 15)));
    // A date that cannot be parsed gives an invalid QDateTime rather than failing the read.
    QVERIFY(!d.realizationDate().isValid());
    QCOMPARE(d.recordingType(), QStringLiteral("e-protokół"));
    QCOMPARE(d.transcriptionType(), QStringLiteral("Transkrypcja"));
    QCOMPARE(d.transcriptionMode(), QStringLiteral("e-protokół"));
    QCOMPARE(d.quality(), QStringLiteral("dobra"));
    QCOMPARE(d.source(), QStringLiteral("ARM"));
    QCOMPARE(d.requestByVns(), QStringLiteral("VNS/1"));
}

void TranscriptTest::oldLayout() {
    // There is no ArrayOfAnnotation here, so Transcript elements are collected from inside other
    // elements.
    QByteArray content = "<Hearing><Part>";
    for (int i = 0; i < 40; ++i) {
        content += "<Transcript Time=\"PT" + QByteArray::number(i) + "S\"><Phrase Time=\"PT" +
                   QByteArray::number(i) + "S\">p" + QByteArray::number(i) +
                   "</Phrase></Transcript>";
    }
    content += "</Part></Hearing>";
    std::vector<TranscriptReader::Entry> entries;
    QVERIFY(readContent(content, entries));
    QCOMPARE(entries.size(), size_t(40));
    // In the layout without an array, no entry has details.
    QVERIFY(
        std::none_of(entries.cbegin(), entries.cend(), [](const TranscriptReader::Entry& entry) {
            return entry.details.has_value();
        }));
    // Entries keep document order; the last one's PT39S is 39,000 ms.
    QCOMPARE(entries.back().time, qint64(39000));
    QCOMPARE(phraseTexts(*entries.back().statement), QStringList{QStringLiteral("p39")});
}

void TranscriptTest::arrayWithoutTranscript() {
    std::vector<TranscriptReader::Entry> entries;
    QTest::ignoreMessage(QtWarningMsg,
                         "timespan_to_ms parser error: strings doesn't start with 'PT'");
    QVERIFY(readContent("<ArrayOfAnnotation Quality=\"q\"/>", entries));
    QCOMPARE(entries.size(), size_t(1));
    // With no Transcript child the entry has time 0 and an empty statement, yet its details are
    // still read.
    QCOMPARE(entries.front().time, qint64(0));
    QVERIFY(entries.front().statement->phrases().isEmpty());
    QCOMPARE(entries.front().details->quality, QStringLiteral("q"));
}

void TranscriptTest::unreadableContent_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    // In each row `read` is what readTranscriptFile returns, and in every row no entry is
    // appended.
    QTest::newRow("not well-formed") << QByteArray("<Transcript><Phrase></Transcript>") << false;
    // Empty content is not well-formed XML, so the read fails rather than succeeding with no
    // entries.
    QTest::newRow("empty") << QByteArray() << false;
    // Well-formed content with none of the known elements succeeds with zero entries.
    QTest::newRow("no known elements") << QByteArray("<Other><Item/></Other>") << true;
    // Would overflow the stack of the recursive parser.
    QTest::newRow("40,000 levels")
        << QByteArray("<ArrayOfAnnotation>") + QByteArray("<Transcript>").repeated(40000) +
               QByteArray("</Transcript>").repeated(40000) + QByteArray("</ArrayOfAnnotation>")
        << false;
}

void TranscriptTest::unreadableContent() {
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    if (!read) {
        // The regular expression matches any text, so each failing row must log at least one
        // critical message.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("."));
    }
    std::vector<TranscriptReader::Entry> entries;
    QCOMPARE(readContent(content, entries), read);
    // A failed read appends nothing, even when statements before the fault had been read.
    QCOMPARE(entries.size(), size_t(0));
}

QTEST_GUILESS_MAIN(TranscriptTest)
#include "TranscriptTest.moc"
