#pragma once

#include <QList>
#include <QString>

#include <functional>

class Annotation;
class AnnotationFileLock;
class QDomDocument;
class QIODevice;

// The annotation file format: an XML document whose root ArrayOfAnnotation
// holds Annotation elements (Time attribute; Text as CDATA, System,
// Protocol). Stateless; callable from any thread for distinct files.
//
// Writers work on a path. Each takes the file's lock (AnnotationFileLock) for
// its whole read-modify-write, reads the file's current content under it, so
// that it changes only the one note it is asked to and keeps what another
// program wrote meanwhile, and writes the new document to a temporary file
// beside it that replaces the file only once it is completely written: the
// file holds either its old or its new content whatever happens. Where no
// temporary file can be made beside the file, nothing is written. A note is
// told by its Time text and its text together. Files are written in UTF-8
// with a matching declaration, whatever encoding they were read in.
//
// Every failure gives `error`: the file's (or folder's) name and the cause,
// in the user's language, and logs it as a critical message.
class AnnotationFile {
public:
    enum class Creation {
        // An existing file is replaced by an empty one (it must be writable).
        Replace,
        // An existing file is kept as it is, and that is success.
        KeepExisting,
    };

    // Appends one new Annotation per element named Annotation at any depth, in
    // document order, each with its file set to the device when that is a
    // QFile; the caller owns them. False (nothing appended, `error` set when
    // given) when the device is not open or readable, its content is not
    // well-formed XML, nested deeper than any note file is, or its root is not
    // ArrayOfAnnotation; also when `cancelled`, asked every 1,024 notes,
    // answers true. Reads the device as it goes: memory grows with the notes,
    // not with the file.
    static bool read(QIODevice& device, QList<Annotation*>& entries, QString* error = nullptr,
                     const std::function<bool()>& cancelled = {});
    // Writes an empty annotation file at `path`; a new file appears whole or
    // not at all.
    static bool create(const QString& path, Creation creation, QString& error);
    // Adds the entry's element as the root's last child; refused when the file
    // already holds a note at the entry's time.
    static bool append(const QString& path, const Annotation& entry, QString& error);
    // Replaces the text of the note that has the entry's time text and text
    // with `text`; fails when the file holds no such note.
    static bool editText(const QString& path, const Annotation& entry, const QString& text,
                         QString& error);
    // Removes the note that has the entry's time text and text, wherever it
    // is nested; fails when the file holds no such note.
    static bool remove(const QString& path, const Annotation& entry, QString& error);

    // `text` as the file will hold it: line ends as "\n" (as XML reads them
    // back) and every character XML forbids replaced by U+FFFD (with a
    // warning).
    static QString storable(const QString& text);

private:
    // Parses `content` of the file named `name`: well-formed, not too deep,
    // the right root.
    static bool parse(const QByteArray& content, const QString& name, QDomDocument& document,
                      QString& error);
    // Locks the file at `path` and checks that it may be written.
    static bool lockForWriting(AnnotationFileLock& lock, const QString& path, QString& error);
    template <typename Change>
    static bool change(const QString& path, Change apply, QString& error);
    // change() applied to the note `entry` stands for, found by its time and
    // text; fails, naming the note, when another program changed or removed it.
    template <typename Change>
    static bool changeNote(const QString& path, const Annotation& entry, Change apply,
                           QString& error);
    static bool save(const QString& path, QDomDocument& document, QString& error);
};
