/*
 * Turns annotation entries into a quoted CSV table and saves it: write() builds the bytes with
 * table(), which adds a header and one row per visible entry, and every value passes through
 * cell() for formula guarding and quoting.
 */
#include "annotations/AnnotationCsv.h"

#include <QSaveFile>

#include "annotations/Annotation.h"

namespace {

QString kindText(const Annotation& entry) {
    if (entry.statement() != nullptr) {
        return QStringLiteral("transkrypcja");
    }
    // A statement entry is a transcription whatever its protocol flag; otherwise the protocol flag
    // picks between the two note kinds.
    return entry.protocol() ? QStringLiteral("protokół") : QStringLiteral("adnotacja");
}

} // namespace

QString AnnotationCsv::cell(const QString& text) {
    QString value = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Example: -5 becomes '-5 and is then quoted as "'-5". An empty text is never guarded and
    // gives "".
    if (!value.isEmpty() && formulaStarts.contains(value.at(0))) {
        value.prepend(QLatin1Char('\''));
    }
    // Example: say "hi" becomes "say ""hi""" once wrapped.
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray AnnotationCsv::table(const QList<Annotation*>& entries) {
    QString text;
    const auto row = [&text](const QStringList& cells) {
        QStringList quoted;
        for (const QString& value : cells) {
            quoted << cell(value);
        }
        text += quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    row({QStringLiteral("Czas"), QStringLiteral("Plik"), QStringLiteral("Rodzaj"),
         QStringLiteral("Tekst")});
    for (const Annotation* entry : entries) {
        if (entry->hidden()) {
            continue;
        }
        row({entry->timeString(), entry->fileName(), kindText(*entry),
             entry->statement() != nullptr ? entry->plainText() : entry->text()});
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString AnnotationCsv::write(const QString& path, const QList<Annotation*>& entries) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    const QByteArray bytes = table(entries);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Without a commit the temporary file goes with the object.
        return file.errorString();
    }
    return QString();
}
