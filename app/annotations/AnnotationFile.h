#pragma once

#include <QList>

class Annotation;
class QDomDocument;
class QFileDevice;
class QIODevice;

// The annotation file format: an XML document whose root ArrayOfAnnotation
// holds Annotation elements (Time attribute; Text as CDATA, System,
// Protocol). Every operation takes a device its caller has opened and leaves
// it open; failures are logged where they happen. Stateless; callable from
// any thread for distinct devices.
//
// Writes never truncate the file in place: the new document goes to a
// temporary file beside it that replaces the file only once it is complete,
// so the file holds either its old or its new content whatever happens.
class AnnotationFile {
public:
    // Appends one new Annotation per element named Annotation at any depth, in
    // document order, each with its file set to the device when that is a
    // QFile; the caller owns them. False (nothing appended) when the device is
    // not open or readable or its content is not well-formed XML.
    static bool read(QIODevice& device, QList<Annotation*>& entries);
    // Writes an empty annotation file; the device must be open for writing.
    static bool create(QFileDevice& device);
    // The three below need the device open for reading and writing.
    // Adds the entry's element as the root's last child (when the root is
    // ArrayOfAnnotation) and rewrites the file.
    static bool append(QFileDevice& device, const Annotation& entry);
    // Replaces the text of the first element whose Time equals the entry's
    // time text; rewrites the file, also when none matched.
    static bool editText(QFileDevice& device, const Annotation& entry);
    // Removes the first element whose Time equals the entry's time text when
    // it is a child of the root; rewrites the file, also when none matched.
    static bool remove(QFileDevice& device, const Annotation& entry);

private:
    enum class Access { Read, Write, ReadWrite };
    static bool check(const QIODevice& device, Access access);
    // Checks the device for `access` and parses its whole content.
    static bool load(QIODevice& device, Access access, QDomDocument& document);
    static bool save(QFileDevice& device, const QDomDocument& document);
};
