// The PDF export: the rich text it prints, and the PDF read back with
// poppler's pdftotext and pdfinfo.
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "annotations/Annotation.h"
#include "annotations/AnnotationPrinter.h"
#include "transcripts/Transcript.h"

namespace {

// Runs a command-line tool and returns its standard output as UTF-8. A tool that cannot start,
// runs past 30 seconds or exits non-zero gives the text "<program failed>" instead, so the
// caller's check fails with that marker in its message.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QStringLiteral("<%1 failed>").arg(program);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "-layout" keeps the cells of one table row on one line, padded with spaces, which is why the
// checks below match columns with \s+. "-" sends the text to standard output.
QString pdfText(const QString& pdf) {
    return run(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// -f and -l both name the same page, so any footer found in the result belongs to that page alone.
QString pdfPage(const QString& pdf, int page) {
    const QString number = QString::number(page);
    return run(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                           QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
}

// Heading shared by most tests: a recording name, a print time and a shift of 0 seconds. With a
// zero shift the printout has no shift line.
const AnnotationPrinter::Heading kHeading{QStringLiteral("rozprawa.ogg"),
                                          QDateTime(QDate(2026, 12, 14), QTime(9, 5)), 0};

} // namespace

class AnnotationPrinterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void headingNamesRecordingDateAndShift();
    void pdfShowsWhatTheListShows();
    void pagesAreNumbered();
    void emptyListPrintsTheHeadingAndHeaderOnly();
    void unwritablePathFails();
};

// Each row pairs one entry with the exact HTML table row expected for it. The time cell keeps
// whole seconds: 3723456 ms is 1 h 2 min 3.456 s, printed 01:02:03.
void AnnotationPrinterTest::rows_data() {
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("protocol");
    QTest::addColumn<QString>("row");
    QTest::newRow("seconds cut") << qint64(3723456) << "note" << false
                                 << "<tr><td nowrap=\"nowrap\" bkcolor=0>01:02:03</td><td "
                                    "bkcolor=0>note</td><td nowrap=\"nowrap\" "
                                    "bkcolor=0>Nie</td></tr>\n";
    // 360000000 ms / 3600000 ms per hour = 100 hours, so the hour field grows past two digits
    // rather than wrapping. The text's own <br> is escaped like any other markup.
    QTest::newRow("100 hours, protocol, markup escaped")
        << qint64(360000000) << "a < b & c > d <br>" << true
        << "<tr><td nowrap=\"nowrap\" bkcolor=0>100:00:00</td><td bkcolor=0>a &lt; b &amp; c "
           "&gt; d &lt;br&gt;</td><td nowrap=\"nowrap\" bkcolor=0>Tak</td></tr>\n";
    // Both \n and \r\n become a single <br>, with no carriage return left in the cell.
    QTest::newRow("line breaks kept")
        << qint64(0) << "one\ntwo\r\nthree" << false
        << "<tr><td nowrap=\"nowrap\" bkcolor=0>00:00:00</td><td "
           "bkcolor=0>one<br>two<br>three</td><td nowrap=\"nowrap\" bkcolor=0>Nie</td></tr>\n";
}

void AnnotationPrinterTest::rows() {
    QFETCH(qint64, time);
    QFETCH(QString, text);
    QFETCH(bool, protocol);
    QFETCH(QString, row);
    Annotation entry;
    entry.setRawTime(time);
    entry.setText(text);
    entry.setProtocol(protocol);
    Annotation hidden;
    hidden.setText(QStringLiteral("sędziowska"));
    hidden.setHidden(true);
    // The hidden entry comes first, so if it were printed its row would stand before the checked
    // one. endsWith proves that the visible row is the last row and that it closes the document.
    const QString html = AnnotationPrinter::html({&hidden, &entry}, kHeading);
    QVERIFY2(html.endsWith(row + QStringLiteral("</table>\n</body>\n</html>\n")), qPrintable(html));
    // A file switched off in the filter is not printed.
    QVERIFY(!html.contains(QStringLiteral("sędziowska")));
}

// A default Heading has no name and gives the bare word. The print time is written as
// day.month.year hours:minutes.
void AnnotationPrinterTest::headingNamesRecordingDateAndShift() {
    QCOMPARE(AnnotationPrinter::title(kHeading), QStringLiteral("Adnotacje — rozprawa.ogg"));
    QCOMPARE(AnnotationPrinter::title({}), QStringLiteral("Adnotacje"));
    const QString plain = AnnotationPrinter::html({}, kHeading);
    QVERIFY2(plain.contains(QStringLiteral("<title>Adnotacje — rozprawa.ogg</title>")),
             qPrintable(plain));
    QVERIFY(plain.contains(QStringLiteral("Wydrukowano: 14.12.2026 09:05")));
    QVERIFY(!plain.contains(QStringLiteral("Przesunięcie")));

    // A name with markup must come out escaped inside <h3>. A non-zero shift adds a line giving
    // that shift in seconds.
    AnnotationPrinter::Heading shifted = kHeading;
    shifted.recordingName = QStringLiteral("<b>sala</b>.ogg");
    shifted.timeShiftSeconds = 5;
    const QString html = AnnotationPrinter::html({}, shifted);
    QVERIFY(html.contains(QStringLiteral("Przesunięcie adnotacji względem czasu: 5 s")));
    QVERIFY(html.contains(QStringLiteral("<h3>Adnotacje — &lt;b&gt;sala&lt;/b&gt;.ogg</h3>")));
}

void AnnotationPrinterTest::pdfShowsWhatTheListShows() {
    QTemporaryDir dir;
    Annotation note;
    note.setRawTime(3723456);
    note.setText(QStringLiteral("Sąd: a < b & c > d"));
    note.setProtocol(true);
    Annotation hidden;
    hidden.setText(QStringLiteral("notatka sędziego"));
    hidden.setHidden(true);
    // A statement entry prints role, given name and surname on its cell's first line and the
    // phrases after it.
    auto transcript = std::make_unique<Transcript>();
    transcript->setRole(QStringLiteral("Sędzia"));
    transcript->setPersonName(QStringLiteral("Anna"));
    transcript->setPersonSurname(QStringLiteral("Nowak"));
    transcript->addPhrase({QStringLiteral("Proszę <wstać>"), 360000000});
    transcript->addPhrase({QStringLiteral("Dziękuję."), 360001000});
    // Being spoken: the list highlights the phrase, the printout does not.
    transcript->setPosition(360000500);
    Annotation statement(std::move(transcript));
    statement.setRawTime(360000000);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    // The hidden note between the two others must be left out of the PDF.
    QVERIFY(AnnotationPrinter().print(pdf, {&note, &hidden, &statement}, kHeading));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Adnotacje — rozprawa.ogg")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Wydrukowano: 14.12.2026 09:05")), qPrintable(text));
    QVERIFY2(
        text.contains(QRegularExpression(QStringLiteral("01:02:03\\s+Sąd: a < b & c > d\\s+Tak"))),
        qPrintable(text));
    // The phrases sit on the cell's second line, which -layout puts after the whole first line of
    // the row, so the protocol cell comes before them. \s+ also spans that line break.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral(
                 "100:00:00\\s+Sędzia: Anna Nowak\\s+Nie\\s+Proszę <wstać> Dziękuję\\."))),
             qPrintable(text));
    // No tag or entity appears as text. The milliseconds of 3723456 ms, the hidden note and any
    // shift line are absent too.
    for (const char* absent : {"<br>", "<u>", "<b>", "&lt;", ".456", "sędziego", "Przesunięcie"}) {
        QVERIFY2(!text.contains(QString::fromUtf8(absent)), absent);
    }
    QVERIFY2(text.contains(QStringLiteral("strona 1 z 1")), qPrintable(text));
    const QString info = run(QStringLiteral(PDFINFO), {pdf});
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Title:\\s+Adnotacje — rozprawa.ogg"))),
        qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))),
             qPrintable(info));
}

// 90 rows need more than one page. Asking for at least two pages, not an exact count, keeps the
// test working when fonts or margins change.
void AnnotationPrinterTest::pagesAreNumbered() {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Annotation>> notes;
    QList<Annotation*> entries;
    for (int i = 0; i < 90; ++i) {
        notes.push_back(std::make_unique<Annotation>());
        notes.back()->setRawTime(i * 1000);
        notes.back()->setText(QStringLiteral("wpis %1").arg(i));
        entries.append(notes.back().get());
    }
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QVERIFY(AnnotationPrinter().print(pdf, entries, kHeading));
    const QString info = run(QStringLiteral(PDFINFO), {pdf});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    const int count = pages.captured(1).toInt();
    QVERIFY2(count >= 2, qPrintable(info));
    QString all;
    for (int page = 1; page <= count; ++page) {
        const QString text = pdfPage(pdf, page);
        QVERIFY2(text.contains(QStringLiteral("strona %1 z %2").arg(page).arg(count)),
                 qPrintable(text));
        all += text;
    }
    // Every row is printed once: none is cut off or printed twice at a page break.
    for (int i = 0; i < 90; ++i) {
        // \b keeps "wpis 1" from also counting "wpis 10" to "wpis 19". One match per number means
        // that no row was dropped or repeated at a page break.
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("wpis %1\\b").arg(i))), 1);
    }
}

// The whole text, split into words, must be exactly the title, the print line, the three column
// headers and the footer.
void AnnotationPrinterTest::emptyListPrintsTheHeadingAndHeaderOnly() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(AnnotationPrinter().print(pdf, {}, kHeading));
    const QStringList words =
        pdfText(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QCOMPARE(words, (QStringList{QStringLiteral("Adnotacje"), QStringLiteral("—"),
                                 QStringLiteral("rozprawa.ogg"), QStringLiteral("Wydrukowano:"),
                                 QStringLiteral("14.12.2026"), QStringLiteral("09:05"),
                                 QStringLiteral("Czas"), QStringLiteral("Adnotacja"),
                                 QStringLiteral("Prot."), QStringLiteral("strona"),
                                 QStringLiteral("1"), QStringLiteral("z"), QStringLiteral("1")}));
}

// Directories that do not exist make the path unwritable. ignoreMessage hides the warning that
// print logs, and the test fails if that warning never comes.
void AnnotationPrinterTest::unwritablePathFails() {
    QTemporaryDir dir;
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Unable to write the PDF")));
    QVERIFY(!AnnotationPrinter().print(dir.filePath(QStringLiteral("no/such/dir/x.pdf")), {},
                                       kHeading));
}

// QTEST_MAIN rather than the guiless form, so that a QGuiApplication exists while the PDF is
// painted.
QTEST_MAIN(AnnotationPrinterTest)
#include "AnnotationPrinterTest.moc"
