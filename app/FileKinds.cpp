/*
 * Sorts a local file into recording, transcript, annotation file or unknown from its content,
 * never from its name. It first checks the first four bytes against two signatures, then scans the
 * file as XML.
 */
#include "FileKinds.h"

#include <QFile>
#include <QXmlStreamReader>

FileKinds::FileKinds(QObject* parent) : QObject(parent) {}

FileKinds::Kind FileKinds::kindOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return KIND_UNKNOWN;
    }
    // peek leaves the read position at 0, so the XML reader below starts from the beginning.
    const QByteArray head = file.peek(4);
    if (head == "OggS" || head == QByteArray("\x1a\x45\xdf\xa3", 4)) {
        return KIND_RECORDING;
    }
    // A transcript holds Transcript elements in either of its layouts; an
    // annotation file is an ArrayOfAnnotation without them.
    QXmlStreamReader xml(&file);
    QString root;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        // Any Transcript element, at any depth, decides the result at once, even if the document
        // breaks later.
        if (xml.name() == QLatin1String("Transcript")) {
            return KIND_TRANSCRIPT;
        }
        if (root.isEmpty()) {
            root = xml.name().toString();
        }
    }
    // A malformed document is unknown, whatever its first element was.
    if (xml.hasError()) {
        return KIND_UNKNOWN;
    }
    return root == QLatin1String("ArrayOfAnnotation") ? KIND_ANNOTATIONS : KIND_UNKNOWN;
}

int FileKinds::kindOf(const QUrl& url) const {
    return kindOfFile(url.toLocalFile());
}
