/*
 * Turns the annotation list into an HTML page and paints it onto A4 PDF pages. The page holds a
 * title, the print time, an optional time shift line, and one table row for each entry that is not
 * hidden. print gets that page from html, which takes its title from title. It lays the page out
 * in a QTextDocument sized to the printer's paint rectangle minus a footer band, then draws each
 * page slice and its page-number footer with a single QPainter. Nothing is kept between calls.
 */
#include "annotations/AnnotationPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include "annotations/Annotation.h"
#include "timetext/TimeText.h"

namespace {

// Point size of the table text, set in the table's inline style so it holds whatever the
// document's default font is.
constexpr int kFontSizePt = 10;
// One margin for all four sides, in millimetres, as setPageMargins is told below.
constexpr qreal kMarginMm = 15;

} // namespace

// Used twice: html escapes it before putting it into the markup, and print passes it unescaped as
// the PDF's document name.
QString AnnotationPrinter::title(const Heading& heading) {
    return heading.recordingName.isEmpty() ? QStringLiteral("Adnotacje")
                                           : QStringLiteral("Adnotacje — ") + heading.recordingName;
}

QString AnnotationPrinter::html(const QList<Annotation*>& entries, const Heading& heading) {
    QString text =
        QStringLiteral("<html>\n<head>\n<meta Content=\"Text/html; charset=utf-8\">\n<title>") +
        title(heading).toHtmlEscaped() +
        QStringLiteral("</title>\n</head>\n<body bgcolor=#ffffff link=#5000A0>\n<h3>") +
        title(heading).toHtmlEscaped() + QStringLiteral("</h3>\n<p>Wydrukowano: ") +
        heading.printed.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    // Zero means no shift, so the line is left out; a negative shift keeps its sign, e.g. -5
    // prints as "-5 s".
    if (heading.timeShiftSeconds != 0) {
        text += QStringLiteral("<br>Przesunięcie adnotacji względem czasu: ") +
                QString::number(heading.timeShiftSeconds) + QStringLiteral(" s");
    }
    text += QStringLiteral("</p>\n<table style=\"font-size:") + QString::number(kFontSizePt) +
            QStringLiteral("pt;\" width=\"100%\" border=1 cellspacing=0 cellpadding=2>\n"
                           "<tr bgcolor=#f0f0f0><th nowrap=\"nowrap\" >Czas</th>"
                           "<th width=\"75%\" >Adnotacja</th><th nowrap=\"nowrap\" >Prot.</th>"
                           "</tr>\n");
    // Rows follow the order of the given list; nothing is sorted here.
    for (const Annotation* entry : entries) {
        // What the list shows: the files switched off in the filter are not.
        if (entry->hidden()) {
            continue;
        }
        // The time column comes from TimeText::clock applied to the entry's time value, so it
        // shows the shifted position.
        text += QStringLiteral("<tr><td nowrap=\"nowrap\" bkcolor=0>") +
                TimeText::clock(entry->timeValue()) + QStringLiteral("</td><td bkcolor=0>") +
                entry->printedText() + QStringLiteral("</td><td nowrap=\"nowrap\" bkcolor=0>") +
                (entry->protocol() ? QStringLiteral("Tak") : QStringLiteral("Nie")) +
                QStringLiteral("</td></tr>\n");
    }
    text += QStringLiteral("</table>\n</body>\n</html>\n");
    return text;
}

bool AnnotationPrinter::print(const QString& path, const QList<Annotation*>& entries,
                              const Heading& heading) {
    // HighResolution gives the device the printer's own resolution, so every size below is in fine
    // printer pixels.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title(heading));
    printer.setCreator(QStringLiteral("Veradin Player"));

    QPainter painter;
    // begin fails when the output file cannot be opened, e.g. in a missing or read-only directory;
    // nothing is written then.
    if (!painter.begin(&printer)) {
        qWarning() << "Unable to write the PDF file:" << path;
        return false;
    }
    QTextDocument document;
    // Laid out in the printer's own pixels, so that point sizes print true.
    document.documentLayout()->setPaintDevice(&printer);
    // No document margin, because the printer's page margins already frame the text and the body
    // starts at the paint rectangle's corner.
    document.setDocumentMargin(0);
    document.setHtml(html(entries, heading));
    QFont footerFont = document.defaultFont();
    footerFont.setPointSizeF(9);
    // Two lines of the 9 pt footer font are reserved at the bottom of every page; the text is laid
    // out only in the height that is left.
    const qreal footerHeight = QFontMetricsF(footerFont, &printer).height() * 2;
    // The A4 page minus the 15 mm margins, in printer pixels.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF body(page.width(), page.height() - footerHeight);
    // Setting the page size makes the document paginate into body-high pages, so pageCount counts
    // pages of that height.
    document.setPageSize(body);
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            printer.newPage();
        }
        painter.save();
        // Worked example: with a body 1000 px high, page i = 2 moves the painter up 2000 px and
        // draws the rectangle starting at y = 2000, so the third slice lands at the top of the
        // sheet.
        painter.translate(0, -i * body.height());
        document.drawContents(&painter, QRectF(QPointF(0, i * body.height()), body));
        // Restoring drops the translation, so the footer is drawn in page coordinates, in the band
        // just below the body.
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, body.height(), body.width(), footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("strona %1 z %2").arg(i + 1).arg(pages));
    }
    // end finishes the PDF file; its result is what the caller gets as success.
    return painter.end();
}
