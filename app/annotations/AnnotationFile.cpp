/*
 * Reads and rewrites annotation XML files. read() streams a device with QXmlStreamReader into new
 * Annotation objects. Every edit (append, editText, remove) goes through change(), which takes the
 * file lock, parses the locked file's bytes into a DOM with parse(), applies one edit and calls
 * save() while the lock is still held. Notes are found by findNote() from their Time text and
 * line-normalized text, and text to be written passes through storable() and setCdata(). create()
 * makes a new file with createWhole(), which links a finished temporary file into place.
 */
#include "annotations/AnnotationFile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "annotations/Annotation.h"
#include "annotations/AnnotationFileLock.h"
#include "timetext/TimeText.h"
#include "transcripts/XmlNesting.h"
#include "transcripts/XmlText.h"

namespace {

const QString kRoot = QStringLiteral("ArrayOfAnnotation");
const QString kAnnotation = QStringLiteral("Annotation");
const QString kTime = QStringLiteral("Time");
const QString kText = QStringLiteral("Text");
const QString kSystem = QStringLiteral("System");
const QString kProtocol = QStringLiteral("Protocol");
const QString kCdataEnd = QStringLiteral("]]>");

// Only the exact text "true" is true. For example " true " with spaces, or "True", reads as false
// and logs a warning, as does any other unknown value.
bool readBoolean(const QString& text) {
    if (text == QLatin1String("true")) {
        return true;
    }
    if (text != QLatin1String("false")) {
        qWarning() << "Unknown value:" << text;
    }
    return false;
}

QString booleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString nameOf(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Reads errno, so it must run before another system call can overwrite it.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Always returns false, so callers can write return fail(...).
bool fail(QString& error, const QString& message) {
    error = message;
    qCritical().noquote() << message;
    return false;
}

// The note's text: all text and CDATA inside its Text element, with line ends
// as XML reads them (the DOM keeps a file's "\r\n"), as the reader gives it.
QString textOf(const QDomElement& note) {
    // text() joins all text and CDATA under the first Text child; a note with no Text child gives
    // an empty string.
    QString text = note.firstChildElement(kText).text();
    // Example: a file holding "a\r\nb" gives "a\nb", so findNote compares it equal to an entry's
    // text from read() or storable().
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Holds `text` in CDATA sections: "]]>" would end one, so the text is split
// after its "]]".
void setCdata(QDomDocument& document, QDomElement& element, const QString& text) {
    // All children go first, so the element ends up holding only the new CDATA sections.
    while (!element.firstChild().isNull()) {
        element.removeChild(element.firstChild());
    }
    int start = 0;
    // Example: "a]]>b" finds "]]>" at 1, emits "a]]" and resumes at 3, so the last section is
    // ">b". No section ever holds "]]>".
    for (int end; (end = text.indexOf(kCdataEnd, start)) >= 0; start = end + 2) {
        element.appendChild(document.createCDATASection(text.mid(start, end + 2 - start)));
    }
    // The remainder always gets a section, so an empty text still leaves one empty CDATA section.
    element.appendChild(document.createCDATASection(text.mid(start)));
}

// The first note, at any depth, with `timeText` and `text`.
QDomElement findNote(const QDomDocument& document, const QString& timeText, const QString& text) {
    // Elements come in document order at any depth, so when two notes share time and text only the
    // first is found.
    const QDomNodeList elements = document.elementsByTagName(kAnnotation);
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (element.attribute(kTime) == timeText && textOf(element) == text) {
            return element;
        }
    }
    return QDomElement();
}

QString missingNote(const QString& path, const Annotation& entry) {
    return QStringLiteral(
               "%1: nie ma już w pliku adnotacji z czasu %2 o tym tekście (zmieniona lub "
               "usunięta przez inny program?)")
        .arg(nameOf(path), TimeText::clock(entry.rawTime()));
}

// Writes `content` to a new file at `path`, or leaves nothing there: a
// temporary file beside it, linked to the path only when complete (a link
// never replaces a file another program created meanwhile).
bool createWhole(const QString& path, const QByteArray& content, bool& existed, QString& error) {
    // Reset first, so it is true only when link() fails because the path already exists.
    existed = false;
    const QFileInfo info(path);
    // The process id and the counter make each call's temporary name distinct across processes and
    // threads, e.g. ".notes.xml.4242.0.tmp" for the first call.
    static QAtomicInt counter;
    const QByteArray temporary =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                          QStringLiteral(".%1.%2.tmp")
                              .arg(QCoreApplication::applicationPid())
                              .arg(counter.fetchAndAddRelaxed(1)));
    // O_EXCL refuses an existing file of that name, so a leftover or foreign file is never written
    // into.
    const int descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) {
        return fail(error, QStringLiteral("%1: nie można utworzyć pliku w folderze %2 (%3)")
                               .arg(info.fileName(), nameOf(info.absolutePath()), systemError()));
    }
    qint64 written = 0;
    // write() may store fewer bytes than asked, so it loops. EINTR retries, while an error or a
    // zero count stops the loop and leaves written short.
    while (written < content.size()) {
        const ssize_t n = ::write(descriptor, content.constData() + written,
                                  static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += n;
    }
    // fsync runs only after a full write, so the data is on disk before the name is linked.
    const bool complete = written == content.size() && ::fsync(descriptor) == 0;
    // Taken before close(), so close cannot replace the errno of the failing write or fsync.
    const QString cause = systemError();
    ::close(descriptor);
    bool linked = false;
    if (complete) {
        // link() fails with EEXIST rather than replace a file that appeared at the path meanwhile.
        linked = ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
        existed = !linked && errno == EEXIST;
    }
    const QString linkCause = systemError();
    ::unlink(temporary.constData());
    if (!complete) {
        return fail(error,
                    QStringLiteral("%1: zapis nie powiódł się (%2)").arg(nameOf(path), cause));
    }
    // When the path already existed this returns false without setting error; create() reads that
    // from existed.
    if (!linked && !existed) {
        return fail(error,
                    QStringLiteral("%1: zapis nie powiódł się (%2)").arg(nameOf(path), linkCause));
    }
    return linked;
}

QDomDocument emptyDocument() {
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = document.createElement(kRoot);
    root.setAttribute(QStringLiteral("xmlns:xsd"),
                      QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    root.setAttribute(QStringLiteral("xmlns:xsi"),
                      QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    document.appendChild(root);
    return document;
}

} // namespace

bool AnnotationFile::parse(const QByteArray& content, const QString& name, QDomDocument& document,
                           QString& error) {
    // Depth is checked on the raw bytes before any tree is built, so a deeply nested file is
    // refused without building a DOM.
    if (XmlNesting::tooDeep(content)) {
        return fail(error, QStringLiteral("%1: plik jest zagnieżdżony głębiej niż %2 poziomów")
                               .arg(name, QString::number(XmlNesting::kDeepest)));
    }
    QString message;
    int line = 0;
    int column = 0;
    // Namespace processing is off, as in read(), so names are compared as written, prefixes
    // included.
    if (!document.setContent(content, false, &message, &line, &column)) {
        qCritical().noquote() << message;
        error = QStringLiteral("%1: niepoprawny XML w wierszu %2, kolumnie %3 (%4)")
                    .arg(name, QString::number(line), QString::number(column), message);
        return false;
    }
    const QString root = document.documentElement().tagName();
    if (root != kRoot) {
        return fail(error, QStringLiteral("%1: to nie jest plik adnotacji (element główny \"%2\" "
                                          "zamiast \"%3\")")
                               .arg(name, root, kRoot));
    }
    return true;
}

QString AnnotationFile::storable(const QString& text) {
    QString result = text;
    // Same normalization as textOf, so a stored text reads back equal to what findNote compares.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    bool replaced = false;
    for (int i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        // A valid surrogate pair encodes a character above U+FFFF, which XML allows, so both
        // halves are skipped. A lone surrogate falls through and is replaced.
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const ushort u = c.unicode();
        // XML 1.0's allowed characters within 16 bits. For example U+0001, U+FFFE and U+FFFF all
        // become U+FFFD, and the length stays the same.
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                             (u >= 0xE000 && u <= 0xFFFD);
        if (!allowed) {
            result[i] = QChar(QChar::ReplacementCharacter);
            replaced = true;
        }
    }
    if (replaced) {
        qWarning() << "Characters XML does not allow were replaced by U+FFFD in:" << result;
    }
    return result;
}

bool AnnotationFile::read(QIODevice& device, QList<Annotation*>& entries, QString* error,
                          const std::function<bool()>& cancelled) {
    // Only a QFile gives a name for messages and becomes each note's file; other devices give "?"
    // and a null file.
    QFile* file = qobject_cast<QFile*>(&device);
    const QString name = file != nullptr ? nameOf(file->fileName()) : QStringLiteral("?");
    QString message;
    // Messages go to the caller's string when one is given, otherwise to a local one that is
    // dropped.
    QString& why = error != nullptr ? *error : message;
    if (!device.isOpen()) {
        qCritical() << "File is not opened!";
        why = QStringLiteral("%1: plik nie jest otwarty").arg(name);
        return false;
    }
    if (!device.isReadable()) {
        qCritical() << "File is not readable!";
        why = QStringLiteral("%1: nie można czytać pliku").arg(name);
        return false;
    }
    // One pass over the stream: no document is built, so a file of a million
    // notes costs its notes and no more, and nesting is counted as it comes.
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    // One open element: a note (its index in `read`), or a field of the note
    // `owner` whose text is being gathered.
    struct Open {
        enum Field { None, Text, System, Protocol };
        int note = -1;
        Field field = None;
        int owner = -1;
        QString text;
    };
    // Pushed at each start tag and popped at each end tag, so open.back() is always the innermost
    // open element.
    std::vector<Open> open;
    QList<Annotation*> read;
    // Whether each note has had its first Text element (the one edits find).
    std::vector<bool> hasText;
    QString root;
    bool tooDeep = false;
    bool stopped = false;
    while (!reader.atEnd() && !tooDeep && !stopped) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Refusing at the limit ends the loop, so the stack never grows beyond kDeepest
            // entries.
            if (static_cast<int>(open.size()) >= XmlNesting::kDeepest) {
                tooDeep = true;
                break;
            }
            const QStringRef tag = reader.qualifiedName();
            Open element;
            // The first start element names the root. Fields are recognized only when the root is
            // right and the direct parent is a note, so a Text one level deeper is not a field.
            if (open.empty()) {
                root = tag.toString();
            } else if (root == kRoot && open.back().note >= 0) {
                const int owner = open.back().note;
                // Only a note's first Text is gathered, the same one textOf and editText use; a
                // later Text is opened as a plain element.
                if (tag == kText && !hasText[static_cast<size_t>(owner)]) {
                    hasText[static_cast<size_t>(owner)] = true;
                    element.field = Open::Text;
                } else if (tag == kSystem) {
                    element.field = Open::System;
                } else if (tag == kProtocol) {
                    element.field = Open::Protocol;
                }
                element.owner = owner;
            }
            // Notes are recognized at any depth under the right root, even inside another note's
            // elements.
            if (root == kRoot && tag == kAnnotation) {
                // Asked before the 1st, 1025th, 2049th note and so on, so a cancel is noticed at
                // most 1,024 notes late.
                if (read.size() % 1024 == 0 && cancelled && cancelled()) {
                    stopped = true;
                    break;
                }
                auto* entry = new Annotation;
                const QString timeText = reader.attributes().value(kTime).toString();
                entry->setRawTime(TimeText::durationMs(timeText));
                entry->setTimeText(timeText);
                entry->setFile(file);
                // The note's index in read, which its fields keep as owner.
                element.note = read.size();
                read.append(entry);
                hasText.push_back(false);
            }
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters:
            // Text goes to every open field, not only the innermost, so <Text>a<b>c</b></Text>
            // gathers "ac". XmlText::counts decides which character events are taken.
            if (XmlText::counts(reader)) {
                for (Open& element : open) {
                    if (element.field != Open::None) {
                        element.text.append(reader.text());
                    }
                }
            }
            break;
        case QXmlStreamReader::EndElement: {
            Open& element = open.back();
            if (element.field != Open::None) {
                // A field is set at its end tag, once all its text has been gathered.
                Annotation& owner = *read.at(element.owner);
                if (element.field == Open::Text) {
                    owner.setText(element.text);
                } else if (element.field == Open::System) {
                    owner.setSystem(readBoolean(element.text));
                } else {
                    owner.setProtocol(readBoolean(element.text));
                }
            }
            if (element.note >= 0) {
                Annotation& note = *read.at(element.note);
                // Checked when the note closes; a note with an unreadable time is kept and marked.
                if (!TimeText::isReadableDuration(note.timeText())) {
                    note.setTimeUnreadable(true);
                    // Listed at the start rather than dropped; the log says which.
                    qWarning().noquote()
                        << QStringLiteral("%1: the time \"%2\" of the note \"%3\" cannot "
                                          "be read; it is listed at 00:00:00")
                               .arg(name, note.timeText(), note.text().left(80));
                }
            }
            open.pop_back();
            break;
        }
        default:
            break;
        }
    }
    // Causes are checked in order: cancellation, depth, XML error, wrong root. The first one that
    // holds sets the message.
    bool readable = false;
    if (stopped) {
        why = QStringLiteral("%1: wczytywanie przerwane").arg(name);
    } else if (tooDeep) {
        fail(why, QStringLiteral("%1: plik jest zagnieżdżony głębiej niż %2 poziomów")
                      .arg(name, QString::number(XmlNesting::kDeepest)));
    } else if (reader.hasError()) {
        qCritical().noquote() << reader.errorString();
        why = QStringLiteral("%1: niepoprawny XML w wierszu %2, kolumnie %3 (%4)")
                  .arg(name, QString::number(reader.lineNumber()),
                       QString::number(reader.columnNumber()), reader.errorString());
    } else if (root != kRoot) {
        fail(why, QStringLiteral("%1: to nie jest plik adnotacji (element główny \"%2\" zamiast "
                                 "\"%3\")")
                      .arg(name, root, kRoot));
    } else {
        readable = true;
    }
    if (!readable) {
        // On any failure the notes made so far are deleted and entries stays as it was.
        qDeleteAll(read);
        return false;
    }
    // New notes go after any the caller already had.
    entries.append(read);
    return true;
}

bool AnnotationFile::lockForWriting(AnnotationFileLock& lock, const QString& path, QString& error) {
    if (!lock.acquire(error)) {
        qCritical().noquote() << error;
        return false;
    }
    // Replacing by rename does not depend on the file's own permissions, so a read-only file is
    // refused here explicitly.
    if (!QFileInfo(path).isWritable()) {
        return fail(error, QStringLiteral("%1: plik jest tylko do odczytu").arg(nameOf(path)));
    }
    return true;
}

template <typename Change>
bool AnnotationFile::change(const QString& path, Change apply, QString& error) {
    // The lock lives until change() returns, covering the read, the edit and the save.
    AnnotationFileLock lock(path);
    if (!lockForWriting(lock, path, error)) {
        return false;
    }
    QDomDocument document;
    // The content comes from the locked descriptor, not a fresh open of the path, so the parsed
    // document is exactly the file that is locked.
    if (!parse(lock.file().readAll(), nameOf(path), document, error)) {
        return false;
    }
    // A refusing apply sets error itself; nothing is written then.
    if (!apply(document)) {
        return false;
    }
    // Saved before the lock goes, so that no other writer reads the old file.
    return save(path, document, error);
}

bool AnnotationFile::save(const QString& path, QDomDocument& document, QString& error) {
    // Whatever encoding the file was read in, it is written as UTF-8 and says so.
    const QDomNode first = document.firstChild();
    // Any existing declaration is dropped, so the file never carries two, or one naming another
    // encoding.
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == "xml") {
        document.removeChild(first);
    }
    document.insertBefore(
        document.createProcessingInstruction(QStringLiteral("xml"),
                                             QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")),
        document.firstChild());
    QSaveFile target(path);
    // Unbuffered, so that a short write (a full disk, a file size limit) shows
    // in write()'s count: Qt reports it as no error, and commit() would put
    // the truncated file in place.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QFileInfo info(path);
        return fail(error,
                    QStringLiteral("%1: nie można zapisać w folderze %2, plik pozostaje bez "
                                   "zmian (%3)")
                        .arg(info.fileName(), nameOf(info.absolutePath()), target.errorString()));
    }
    const QByteArray content = document.toString(1).toUtf8();
    const qint64 written = target.write(content);
    // Example: if 1,000 of 4,000 bytes are written, the message gives both counts.
    if (written != content.size()) {
        const QString cause =
            written < 0 ? target.errorString()
                        : QStringLiteral("zapisano %1 z %2 bajtów; pełny dysk?")
                              .arg(QString::number(written), QString::number(content.size()));
        // Without commit() the temporary file is removed and the file stays.
        target.cancelWriting();
        qCritical() << "Unable to write file:" << path << "short write";
        return fail(error,
                    QStringLiteral("%1: zapis nie powiódł się, plik pozostaje bez zmian (%2)")
                        .arg(nameOf(path), cause));
    }
    // commit() puts the temporary file in place of the path; if it fails the old file stays.
    if (!target.commit()) {
        qCritical() << "Unable to write file:" << path << target.errorString();
        return fail(error,
                    QStringLiteral("%1: zapis nie powiódł się, plik pozostaje bez zmian (%2)")
                        .arg(nameOf(path), target.errorString()));
    }
    return true;
}

bool AnnotationFile::create(const QString& path, Creation creation, QString& error) {
    QDomDocument document = emptyDocument();
    bool existed = QFileInfo::exists(path);
    // A new file appears only through link(), so a file another program creates between the check
    // and the link is not replaced; existed then comes back true.
    if (!existed && createWhole(path, document.toString(1).toUtf8(), existed, error)) {
        return true;
    }
    // createWhole failed for another reason, and error already holds it.
    if (!existed) {
        return false;
    }
    if (creation == Creation::KeepExisting) {
        return true;
    }
    // What the file held (maybe not a note file at all) is of no matter.
    AnnotationFileLock lock(path);
    return lockForWriting(lock, path, error) && save(path, document, error);
}

bool AnnotationFile::append(const QString& path, const Annotation& entry, QString& error) {
    return change(
        path,
        [&](QDomDocument& document) {
            // All notes at any depth are compared by parsed milliseconds, so two time texts that
            // differ in form but give the same duration count as the same time.
            const QDomNodeList notes = document.elementsByTagName(kAnnotation);
            for (int i = 0; i < notes.size(); ++i) {
                if (TimeText::durationMs(notes.at(i).toElement().attribute(kTime)) ==
                    entry.rawTime()) {
                    return fail(error, QStringLiteral("Adnotacja dla danego czas i wybranego pliku "
                                                      "już istnieje."));
                }
            }
            // Built in the order Time, Text as CDATA of the storable text, System, Protocol.
            QDomElement element = document.createElement(kAnnotation);
            element.setAttribute(kTime, entry.timeText());
            QDomElement text = document.createElement(kText);
            setCdata(document, text, storable(entry.text()));
            element.appendChild(text);
            QDomElement system = document.createElement(kSystem);
            system.appendChild(document.createTextNode(booleanText(entry.system())));
            element.appendChild(system);
            QDomElement protocol = document.createElement(kProtocol);
            protocol.appendChild(document.createTextNode(booleanText(entry.protocol())));
            element.appendChild(protocol);
            // Appended to the root, so the note comes last in document order.
            document.documentElement().appendChild(element);
            return true;
        },
        error);
}

template <typename Change>
bool AnnotationFile::changeNote(const QString& path, const Annotation& entry, Change apply,
                                QString& error) {
    return change(
        path,
        [&](QDomDocument& document) {
            // Searched in the freshly read file, so a note that another program changed since it
            // was read is not found and the edit fails.
            QDomElement note = findNote(document, entry.timeText(), entry.text());
            if (note.isNull()) {
                return fail(error, missingNote(path, entry));
            }
            // The result depends only on finding the note; apply returns nothing.
            apply(document, note);
            return true;
        },
        error);
}

bool AnnotationFile::editText(const QString& path, const Annotation& entry, const QString& text,
                              QString& error) {
    return changeNote(
        path, entry,
        [&](QDomDocument& document, QDomElement& note) {
            // Edits the first Text, the one read() and findNote use, and leaves any later Text as
            // it is.
            QDomElement textElement = note.firstChildElement(kText);
            if (textElement.isNull()) {
                textElement = document.createElement(kText);
                // A null reference node makes insertBefore put the new Text first in the note.
                // This happens only when the matched note had no Text and the entry's text was
                // empty.
                note.insertBefore(textElement, QDomNode());
            }
            setCdata(document, textElement, storable(text));
        },
        error);
}

bool AnnotationFile::remove(const QString& path, const Annotation& entry, QString& error) {
    return changeNote(
        path, entry, [](QDomDocument&, QDomElement& note) { note.parentNode().removeChild(note); },
        error);
}
