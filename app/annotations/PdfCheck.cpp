/*
 * Checks a saved PDF from its end: it reads the last kilobyte, takes the offset written between
 * the last "startxref" and "%%EOF", and checks that the cross-reference table starts there.
 */
#include "annotations/PdfCheck.h"

#include <QFile>

namespace {

// The trailer is short; its end is all that needs reading.
constexpr qint64 kTrailerBytes = 1024;

} // namespace

QString PdfCheck::problem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("nie można odczytać pliku (%1)").arg(file.errorString());
    }
    const qint64 size = file.size();
    if (size == 0) {
        return QStringLiteral("plik jest pusty (pełny dysk?)");
    }
    // A file shorter than 1024 bytes is read whole, from offset 0.
    file.seek(qMax<qint64>(0, size - kTrailerBytes));
    const QByteArray tail = file.readAll();
    const int end = tail.lastIndexOf("%%EOF");
    const int startxref = tail.lastIndexOf("startxref");
    bool ok = false;
    // The 9 skips the word "startxref" itself: a tail ending "startxref\n1234\n%%EOF" gives 1234.
    // Without both markers in that order, the offset is -1 and ok stays false.
    const qint64 table =
        startxref >= 0 && end > startxref
            ? tail.mid(startxref + 9, end - startxref - 9).trimmed().toLongLong(&ok)
            : -1;
    // An offset at or past the end of the file, or any bytes there other than "xref", are reported
    // as an incomplete file with its size.
    if (!ok || table < 0 || table >= size || !file.seek(table) || file.read(4) != "xref") {
        return QStringLiteral("plik PDF jest niepełny (%1 bajtów; pełny dysk?)").arg(size);
    }
    return QString();
}
