#include "annotations/AnnotationPrinter.h"

#include <QPrinter>
#include <QTextDocument>

#include "annotations/Annotation.h"
#include "timetext/TimeText.h"

namespace {

constexpr int kFontSizePt = 10;

} // namespace

QString AnnotationPrinter::html(const QList<Annotation*>& entries) {
    QString text = QStringLiteral(
        "<html>\n<head>\n<meta Content=\"Text/html; charset=utf-8\">\n<title>Tytuł</title>\n"
        "</head>\n<body bgcolor=#ffffff link=#5000A0>\n<table style=\"font-size:");
    text += QString::number(kFontSizePt);
    text += QStringLiteral("pt;\" width=\"100%\" border=1 cellspacing=0 cellpadding=2>\n"
                           "<tr bgcolor=#f0f0f0><th nowrap=\"nowrap\" >Czas</th>"
                           "<th width=\"75%\" >Adnotacja</th><th nowrap=\"nowrap\" >Prot.</th>"
                           "</tr>\n");
    for (const Annotation* entry : entries) {
        text += QStringLiteral("<tr><td nowrap=\"nowrap\" bkcolor=0>") +
                TimeText::clock(entry->timeValue()) + QStringLiteral("</td><td bkcolor=0>") +
                entry->printedText().toHtmlEscaped() +
                QStringLiteral("</td><td nowrap=\"nowrap\" bkcolor=0><>") +
                (entry->protocol() ? QStringLiteral("Tak") : QStringLiteral("Nie")) +
                QStringLiteral("</td></tr>\n");
    }
    text += QStringLiteral("</table>\n</body>\n</html>\n");
    return text;
}

void AnnotationPrinter::print(const QString& path, const QList<Annotation*>& entries) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFileName(path);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTextDocument document;
    document.setHtml(html(entries));
    document.print(&printer);
}
