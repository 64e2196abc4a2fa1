// The PDF export: the table it prints, read back from the PDF with pdftotext.
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "annotations/Annotation.h"
#include "annotations/AnnotationPrinter.h"
#include "transcripts/Transcript.h"

namespace {

QString pdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QStringLiteral("<pdftotext failed>");
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class AnnotationPrinterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void pdfShowsTheList();
    void emptyListPrintsTheHeaderOnly();
};

void AnnotationPrinterTest::rows_data() {
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("protocol");
    QTest::addColumn<QString>("row");
    QTest::newRow("seconds cut") << qint64(3723456) << "note" << false
                                 << "<tr><td nowrap=\"nowrap\" bkcolor=0>01:02:03</td><td "
                                    "bkcolor=0>note</td><td nowrap=\"nowrap\" "
                                    "bkcolor=0><>Nie</td></tr>\n";
    QTest::newRow("100 hours, protocol")
        << qint64(360000000) << "a < b & c > d" << true
        << "<tr><td nowrap=\"nowrap\" bkcolor=0>100:00:00</td><td bkcolor=0>a &lt; b &amp; c "
           "&gt; d</td><td nowrap=\"nowrap\" bkcolor=0><>Tak</td></tr>\n";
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
    const QString html = AnnotationPrinter::html({&entry});
    QVERIFY(html.startsWith(QStringLiteral(
        "<html>\n<head>\n<meta Content=\"Text/html; charset=utf-8\">\n<title>Tytuł</title>\n")));
    QVERIFY(html.endsWith(row + QStringLiteral("</table>\n</body>\n</html>\n")));
}

void AnnotationPrinterTest::pdfShowsTheList() {
    QTemporaryDir dir;
    Annotation note;
    note.setRawTime(3723456);
    note.setText(QStringLiteral("Sąd: a < b & c > d"));
    note.setProtocol(true);
    auto transcript = std::make_unique<Transcript>();
    transcript->setRole(QStringLiteral("Sędzia"));
    transcript->setPersonName(QStringLiteral("Anna"));
    transcript->setPersonSurname(QStringLiteral("Nowak"));
    transcript->addPhrase({QStringLiteral("Proszę <wstać>"), 360000000});
    transcript->setPosition(360000500);
    Annotation statement(std::move(transcript));
    statement.setRawTime(360000000);
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    AnnotationPrinter().print(pdf, {&note, &statement});
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("01:02:03")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Sąd: a < b & c > d")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("100:00:00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Sędzia: Anna Nowak<br><u><b>Proszę <wstać></b></u>")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Tak")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Nie")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("&lt;")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral(".456")), qPrintable(text));
}

void AnnotationPrinterTest::emptyListPrintsTheHeaderOnly() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
    AnnotationPrinter().print(pdf, {});
    const QStringList words =
        pdfText(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The header row, and the page number the rich-text document prints.
    QCOMPARE(words, (QStringList{QStringLiteral("Czas"), QStringLiteral("Adnotacja"),
                                 QStringLiteral("Prot."), QStringLiteral("1")}));
}

QTEST_MAIN(AnnotationPrinterTest)
#include "AnnotationPrinterTest.moc"
