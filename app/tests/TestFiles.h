#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Small file helpers for the tests of annotation and transcript files.
namespace TestFiles {

inline bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An annotation file as another program writes it: the declaration, the
// root and `body`.
inline QByteArray annotationFile(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfAnnotation>" + body +
           "</ArrayOfAnnotation>\n";
}

inline QByteArray annotationElement(const QByteArray& time, const QByteArray& text,
                                    bool protocol = false) {
    return "<Annotation Time=\"" + time + "\"><Text><![CDATA[" + text +
           "]]></Text><System>false</System><Protocol>" + (protocol ? "true" : "false") +
           "</Protocol></Annotation>";
}

} // namespace TestFiles
