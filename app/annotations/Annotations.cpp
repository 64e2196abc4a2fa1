/*
 * Owns the open notes and transcript files, their filters and the entries read from them, and
 * arranges those entries in the list model in time order. A file is read directly, or through the
 * loader when it is large or other reads are pending. Results from the loader arrive in loaded and
 * go through show, just as direct reads do. Each change to the entries passes through order,
 * rejoin or both. Statements are sorted by time, cut into pieces no longer than the phrase limit
 * and split at notes inside them. Pieces split at notes merge back by identity when those notes
 * leave or times shift. A watcher reloads notes files changed on disk and keeps the entries whose
 * content is unchanged.
 */
#include "annotations/Annotations.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>

#include <algorithm>
#include <utility>

#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"
#include "annotations/AnnotationLoader.h"
#include "annotations/Filter.h"
#include "timetext/TimeText.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"

namespace {

// A phrase limit of 0 or 1 s is below this, so statements are then left whole.
constexpr qint64 kMinimumPieceMs = 2000;

// What makes two entries duplicates: the same file and the same time value.
using EntryKey = QPair<const QFile*, qint64>;

EntryKey keyOf(const Annotation& entry) {
    // The file is compared as an object, not by its path.
    return {entry.file(), entry.timeValue()};
}

QSet<EntryKey> keysOf(const QList<Annotation*>& entries) {
    QSet<EntryKey> keys;
    keys.reserve(entries.size());
    for (const Annotation* entry : entries) {
        keys.insert(keyOf(*entry));
    }
    return keys;
}

bool isTranscript(const Annotation* entry) {
    return entry->type() == Annotation::TYPE_TRANSCRIPT;
}

bool isNote(const Annotation* entry) {
    return entry->type() == Annotation::TYPE_ANNOTATION;
}

QString nameOf(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// What tells a note of a file from the others when the file is read again.
QString contentKey(const Annotation& entry) {
    // Time text, then a newline, then the system and protocol flags as '0' or '1', then the text.
    // Identical notes in one file share a key and are told apart by count in the multi-hash.
    return entry.timeText() + QLatin1Char('\n') + QLatin1Char(entry.system() ? '1' : '0') +
           QLatin1Char(entry.protocol() ? '1' : '0') + entry.text();
}

// The same file, however its path is spelt.
bool samePath(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a path that does not exist, so such a path matches only when
    // spelt the same way.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return a == b || (!canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath());
}

bool earlier(const Annotation* a, const Annotation* b) {
    // Compares shifted time values; every caller sorts with stable_sort, so entries with equal
    // times keep their relative order.
    return a->timeValue() < b->timeValue();
}

} // namespace

Annotations::Annotations(QObject* parent) : QObject(parent) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &Annotations::reloadFile);
    connect(&m_loader, &AnnotationLoader::loaded, this, &Annotations::loaded);
}

QString Annotations::duplicateNoteMessage() {
    return QStringLiteral("Adnotacja dla danego czas i wybranego pliku już istnieje.");
}

Annotations::~Annotations() {
    qDeleteAll(m_customFiles);
    qDeleteAll(m_systemFiles);
    qDeleteAll(m_transcriptFiles);
    qDeleteAll(m_filters);
}

QStringList Annotations::customAnnotationFileLabels() const {
    QStringList labels;
    for (const QString& name : m_customFileNames) {
        const QFileInfo file(name);
        // Both the file and its directory must be writable, or the label gets the read-only mark.
        const bool writable = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
        labels.append(writable ? name : name + QStringLiteral(" (tylko do odczytu)"));
    }
    return labels;
}

QList<QObject*> Annotations::filterNames() const {
    QList<QObject*> filters;
    filters.reserve(m_filters.size());
    for (Filter* filter : m_filters) {
        filters.append(filter);
    }
    return filters;
}

void Annotations::clear() {
    // Reads of the files closed here never reach the list.
    m_loader.dropAll();
    // loadingChanged is sent only if reads were pending, just as load sends it only when the first
    // read starts.
    const bool wasLoading = !m_loading.isEmpty();
    m_loading.clear();
    const QStringList watched = m_watcher.files();
    if (!watched.isEmpty()) {
        m_watcher.removePaths(watched);
    }
    // The list is emptied before the files are deleted, so no listed entry is left pointing at a
    // deleted file.
    m_list.clear();
    qDeleteAll(m_customFiles);
    m_customFiles.clear();
    qDeleteAll(m_systemFiles);
    m_systemFiles.clear();
    qDeleteAll(m_transcriptFiles);
    m_transcriptFiles.clear();
    m_customFileNames.clear();
    Q_EMIT customAnnotationFilesModelChanged();
    qDeleteAll(m_filters);
    m_filters.clear();
    Q_EMIT filterNamesChanged();
    if (wasLoading) {
        Q_EMIT loadingChanged();
    }
}

QFile* Annotations::customFileAt(int index) const {
    if (index < 0 || index >= m_customFileNames.size()) {
        qCritical() << "Index out of range! Index:" << index
                    << "maxIndex:" << m_customFileNames.size();
        return nullptr;
    }
    const QString& name = m_customFileNames.at(index);
    // Names and file objects live in two lists, matched by file name; a name without a file gives
    // null.
    for (QFile* file : m_customFiles) {
        if (file->fileName() == name) {
            return file;
        }
    }
    return nullptr;
}

QColor Annotations::colorOf(const QFile& file) const {
    for (const Filter* filter : m_filters) {
        if (filter->name() == file.fileName()) {
            return filter->color();
        }
    }
    // A file without a filter gets this near-black colour.
    return QColor(5, 5, 5);
}

void Annotations::appendFilter(Filter* filter) {
    m_filters.append(filter);
    Q_EMIT filterNamesChanged();
}

void Annotations::appendEntries(const QList<Annotation*>& read, const Filter& filter,
                                QList<Annotation*>& entries) const {
    // Statements repeated in their own file; the entries of other files have
    // other file objects.
    QSet<EntryKey> keys;
    // keys is local, so duplicates are found only within this batch.
    entries.reserve(entries.size() + read.size());
    for (Annotation* entry : read) {
        // Each entry gets its shift and the filter's colour before the check, because later steps
        // order by the shifted time.
        entry->setTimeShift(shiftFor(*entry));
        entry->setColor(filter.color());
        // Every note of a file is listed, also two in one second (another
        // program may write them); only repeated statements are dropped.
        if (isTranscript(entry)) {
            if (keys.contains(keyOf(*entry))) {
                // The repeated statement is deleted here, so the caller must not use its own
                // pointer to it.
                delete entry;
                continue;
            }
            keys.insert(keyOf(*entry));
        }
        entries.append(entry);
    }
}

void Annotations::openCompanionFiles(const QString& recording) {
    const QFileInfo file(recording);
    // Takes the name up to the first dot and drops a trailing _MIXED. For example, "rec_MIXED.wav"
    // looks for "rec-clerk.xml" and "rec-judge.xml" beside it.
    QString baseName = file.fileName().section(QLatin1Char('.'), 0, 0);
    const QLatin1String mixedSuffix("_MIXED");
    if (baseName.endsWith(mixedSuffix)) {
        baseName.chop(mixedSuffix.size());
    }
    qDebug() << "fileBaseName:" << baseName;
    const QDir directory = file.absoluteDir();
    for (const char* suffix : {"-clerk.xml", "-judge.xml"}) {
        const QString companion = directory.absoluteFilePath(baseName + QLatin1String(suffix));
        if (QFileInfo::exists(companion)) {
            // Companion files open as non-custom files, clerk before judge, so their notes cannot
            // be edited or removed.
            openAnnotationFile(companion, false);
        }
    }
}

void Annotations::openAnnotationFile(const QString& path, bool custom) {
    const auto opened = [this, &path](bool asCustom) {
        // A file counts as opened while it is listed or while a read of it is under way, so a
        // second open during a background read is refused too.
        const QList<QFile*>& files = asCustom ? m_customFiles : m_systemFiles;
        return std::any_of(
                   files.cbegin(), files.cend(),
                   [&path](const QFile* file) { return samePath(file->fileName(), path); }) ||
               std::any_of(m_loading.cbegin(), m_loading.cend(),
                           [&path, asCustom](const std::shared_ptr<FileRead>& read) {
                               return read->kind == FileRead::Kind::Notes &&
                                      read->custom == asCustom && samePath(read->path, path);
                           });
    };
    // Checked first, so a path already open as a system file is reported as such even when it is
    // asked for as a custom file.
    if (opened(false)) {
        qWarning() << "File already opend as system file!";
        Q_EMIT loadAnnotationsFailed(
            QStringLiteral("%1: plik jest już otwarty jako plik nagrania (tylko do odczytu)")
                .arg(nameOf(path)));
        return;
    }
    if (opened(true)) {
        qWarning() << "File already opend as custom file!";
        Q_EMIT loadAnnotationsFailed(QStringLiteral("%1: plik jest już otwarty").arg(nameOf(path)));
        return;
    }
    load(std::make_shared<FileRead>(FileRead::Kind::Notes, path, custom));
}

void Annotations::openTranscriptFile(const QString& path) {
    // Transcripts get no check for an earlier open and are not watched for changes.
    load(std::make_shared<FileRead>(FileRead::Kind::Transcript, path, false));
}

void Annotations::setReadInBackgroundFrom(qint64 bytes) {
    m_readInBackgroundFrom = bytes;
}

void Annotations::load(const std::shared_ptr<FileRead>& read) {
    // A negative threshold sends nothing to the loader for size alone. With a 1 MB threshold, a 2
    // MB file always goes to the loader.
    const bool large =
        m_readInBackgroundFrom >= 0 && QFileInfo(read->path).size() >= m_readInBackgroundFrom;
    // Behind the reads under way, so that files are listed in the order
    // they were opened.
    if (!large && m_loading.isEmpty()) {
        // A direct read blocks until the file has been read, and the file is shown at once.
        AnnotationLoader::read(*read);
        show(*read);
        return;
    }
    m_loading.append(read);
    m_loader.start(read);
    // loadingChanged fires when the first read starts pending and, in loaded, when the last one
    // finishes.
    if (m_loading.size() == 1) {
        Q_EMIT loadingChanged();
    }
}

void Annotations::loaded(const std::shared_ptr<FileRead>& read) {
    m_loading.removeOne(read);
    show(*read);
    if (m_loading.isEmpty()) {
        Q_EMIT loadingChanged();
    }
}

void Annotations::show(FileRead& read) {
    // A failed read only reports its error; no file object, filter or entry is created.
    if (!read.read) {
        Q_EMIT loadAnnotationsFailed(read.error);
        return;
    }
    auto* file = new QFile(read.path);
    QList<Annotation*> fresh;
    // Swapping takes the entries out of the read, so the read no longer refers to them once they
    // are listed.
    fresh.swap(read.entries);
    for (Annotation* entry : qAsConst(fresh)) {
        entry->setFile(file);
        entry->setCustom(read.custom);
    }
    Filter* filter = nullptr;
    if (read.kind == FileRead::Kind::Transcript) {
        // The filter gets its own copy of the transcript details, if there are any.
        filter = new Filter(file->fileName(), read.details ? new Details(*read.details) : nullptr);
        appendFilter(filter);
        m_transcriptFiles.append(file);
    } else {
        filter = new Filter(file->fileName());
        qDebug()
            << QStringLiteral("file: %0 color: %1").arg(filter->name(), filter->color().name());
        appendFilter(filter);
        // Only notes files are watched; transcripts are read once.
        m_watcher.addPath(file->fileName());
        if (read.custom) {
            m_customFiles.append(file);
            m_customFileNames.append(file->fileName());
        } else {
            m_systemFiles.append(file);
        }
    }
    // The whole list is rebuilt from the current entries plus the new ones and ordered again, so
    // new statements are cut and split like the old ones.
    QList<Annotation*> entries = m_list.entries();
    appendEntries(fresh, *filter, entries);
    showOrdered(entries);
    if (read.custom) {
        Q_EMIT customAnnotationFilesModelChanged();
    }
}

bool Annotations::isOpen(const QString& path) const {
    // Looks at every kind of file and every pending read, unlike the check in openAnnotationFile,
    // which looks only at notes files of one kind.
    for (const QList<QFile*>* files : {&m_customFiles, &m_systemFiles, &m_transcriptFiles}) {
        for (const QFile* file : *files) {
            if (samePath(file->fileName(), path)) {
                return true;
            }
        }
    }
    return std::any_of(
        m_loading.cbegin(), m_loading.cend(),
        [&path](const std::shared_ptr<FileRead>& read) { return samePath(read->path, path); });
}

void Annotations::createAnnotationFile(const QString& path, AnnotationFile::Creation creation) {
    // An open file is never emptied under the list that shows it.
    if (isOpen(path)) {
        const QString error =
            QStringLiteral("%1: plik jest otwarty; wybierz inną nazwę").arg(nameOf(path));
        qCritical().noquote() << error;
        Q_EMIT createAnnotationFileFailed(error);
        return;
    }
    const bool existed = QFileInfo::exists(path);
    QString error;
    if (!AnnotationFile::create(path, creation, error)) {
        Q_EMIT createAnnotationFileFailed(error);
        return;
    }
    // A kept existing file may hold notes, so it goes through the normal open to read them. A new
    // or emptied file has none and is registered directly below.
    if (existed && creation == AnnotationFile::Creation::KeepExisting) {
        openAnnotationFile(path, true);
        return;
    }
    auto* file = new QFile(path);
    // Registered as show registers a custom file, but with no entries to list.
    appendFilter(new Filter(file->fileName()));
    m_watcher.addPath(path);
    m_customFiles.append(file);
    m_customFileNames.append(path);
    Q_EMIT customAnnotationFilesModelChanged();
}

void Annotations::addAnnotation(qint64 timestamp, const QString& text, int fileIndex) {
    QFile* file = customFileAt(fileIndex);
    if (file == nullptr) {
        return;
    }
    auto* entry = new Annotation;
    entry->setText(AnnotationFile::storable(text));
    // Truncated to whole seconds: 83456 ms gives 83000 ms.
    const qint64 rawTime = timestamp / 1000 * 1000;
    entry->setRawTime(rawTime);
    entry->setCustom(true);
    // Custom entries get shift 0 (see shiftFor), so the note stays where the user played.
    entry->setTimeShift(shiftFor(*entry));
    entry->setFile(file);
    entry->setTimeText(TimeText::duration(rawTime));
    entry->setColor(colorOf(*file));
    entry->setHidden(isHiddenFile(fileIndex));
    // A note at the same second in the same file is refused before anything is written.
    if (keysOf(m_list.entries()).contains(keyOf(*entry))) {
        delete entry;
        Q_EMIT addAnnotationFailed(duplicateNoteMessage());
        return;
    }
    QString error;
    // The file is written first, and the entry joins the list only on success, so a failed save
    // changes neither.
    if (!AnnotationFile::append(file->fileName(), *entry, error)) {
        delete entry;
        Q_EMIT addAnnotationFailed(error);
        return;
    }
    QList<Annotation*> entries = m_list.entries();
    entries.append(entry);
    showOrdered(entries);
}

void Annotations::editAnnotation(int index, const QString& text) {
    if (index < 0 || index >= m_list.count()) {
        qCritical() << "index out of range";
        return;
    }
    Annotation& entry = *m_list.entries().at(index);
    if (!entry.custom()) {
        qDebug() << "Only custom annotation may be edited!";
        return;
    }
    const QString stored = AnnotationFile::storable(text);
    // The storable forms are compared, so an edit that would store the same text writes nothing.
    if (stored == entry.text()) {
        return;
    }
    QString error;
    if (entry.file() == nullptr) {
        error = QStringLiteral("File is nullptr");
        qCritical().noquote() << error;
    } else if (AnnotationFile::editText(entry.fileName(), entry, stored, error)) {
        entry.setText(stored);
        // Only the text roles change; the row, time and order stay as they are.
        m_list.entriesChanged(index, index,
                              {AnnotationListModel::TextRole, AnnotationListModel::PlainTextRole});
        return;
    }
    Q_EMIT saveFileFailed(entry.fileName(), error);
}

void Annotations::closeAnnotationFile(int index) {
    QFile* file = customFileAt(index);
    if (file == nullptr) {
        return;
    }
    // The filter with the file's name goes together with the file.
    const auto filter = std::find_if(m_filters.begin(), m_filters.end(), [file](const Filter* f) {
        return f->name() == file->fileName();
    });
    if (filter != m_filters.end()) {
        delete *filter;
        m_filters.erase(filter);
        Q_EMIT filterNamesChanged();
    }
    // The name list and the file list are updated separately; index still addresses the name list
    // here.
    m_customFileNames.removeAt(index);
    m_watcher.removePath(file->fileName());
    if (!m_customFiles.removeOne(file)) {
        qCritical() << "File is not on the list!";
    }
    QList<Annotation*> entries;
    for (Annotation* entry : m_list.entries()) {
        if (entry->file() != file) {
            entries.append(entry);
        }
    }
    QSet<const Annotation*> changed;
    // With this file's notes gone, statement pieces they split now stand next to each other and
    // merge back.
    rejoin(entries, changed);
    // The file's entries leave the list before the file goes.
    m_list.arrange(entries, changed);
    delete file;
    Q_EMIT customAnnotationFilesModelChanged();
}

void Annotations::removeAnnotation(int index) {
    if (index < 0 || index >= m_list.count()) {
        qCritical() << "index out of range";
        return;
    }
    Annotation* entry = m_list.entries().at(index);
    // A non-custom entry still leaves the list below, but its file is left as it is.
    if (!entry->custom()) {
        qDebug() << "Only custom annotation may be removed!";
    } else {
        // An entry its file still holds stays in the list, so that the list
        // keeps showing what the file holds.
        QString error;
        if (entry->file() == nullptr || !AnnotationFile::remove(entry->fileName(), *entry, error)) {
            qCritical() << "Unable to remove the annotation from" << entry->fileName();
            Q_EMIT saveFileFailed(entry->fileName(), error);
            return;
        }
    }
    QList<Annotation*> entries = m_list.entries();
    entries.removeAt(index);
    QSet<const Annotation*> changed;
    // Pieces of one statement that the removed note separated are now neighbours and merge again.
    rejoin(entries, changed);
    m_list.arrange(entries, changed);
}

void Annotations::setPlaybackPosition(qint64 ms) {
    m_list.setPosition(ms);
}

void Annotations::setPhraseMaxLength(int seconds) {
    m_phraseMaxLength = seconds;
}

void Annotations::timeDelta(int seconds) {
    // m_timeShift is in seconds; shiftFor turns it into milliseconds for non-custom entries.
    m_timeShift = seconds;
    QList<Annotation*> entries = m_list.entries();
    for (Annotation* entry : qAsConst(entries)) {
        entry->setTimeShift(shiftFor(*entry));
    }
    // The new times are announced in place first, before the rows are reordered.
    m_list.entriesChanged(0, m_list.count() - 1,
                          {AnnotationListModel::TimeValueRole, AnnotationListModel::TimeStringRole,
                           AnnotationListModel::ClockStringRole});
    // The notes of custom files stay while the rest moves: statements cut at
    // notes are joined again and the list ordered and cut anew.
    QSet<const Annotation*> changed;
    // rejoin needs neighbours in time order: sorting brings together pieces of one statement that
    // notes no longer separate.
    std::stable_sort(entries.begin(), entries.end(), earlier);
    rejoin(entries, changed);
    // order cuts and splits again at the notes' new positions.
    order(entries, changed);
    m_list.arrange(entries, changed);
}

void Annotations::setHidden(const QString& fileName, bool hidden) {
    for (Filter* filter : qAsConst(m_filters)) {
        if (filter->name() == fileName) {
            filter->setHidden(hidden);
        }
    }
    // One signal for the rows from the first to the last entry of the file.
    int first = -1;
    int last = -1;
    const QList<Annotation*>& entries = m_list.entries();
    for (int row = 0; row < entries.size(); ++row) {
        Annotation* entry = entries.at(row);
        if (entry->file() != nullptr && entry->file()->fileName() == fileName &&
            entry->hidden() != hidden) {
            entry->setHidden(hidden);
            // first keeps the first changed row and last the latest one. Rows of other files
            // between them are covered by the signal too.
            first = first < 0 ? row : first;
            last = row;
        }
    }
    m_list.entriesChanged(first, last, {AnnotationListModel::HiddenRole});
}

qint64 Annotations::shiftFor(const Annotation& entry) const {
    // A custom file holds positions of this recording, taken while it played.
    return entry.custom() ? 0 : qint64(m_timeShift) * 1000;
}

bool Annotations::isHiddenFile(int index) const {
    if (index < 0 || index >= m_customFileNames.size()) {
        return false;
    }
    const QString& name = m_customFileNames.at(index);
    for (const Filter* filter : qAsConst(m_filters)) {
        if (filter->name() == name) {
            return filter->hidden();
        }
    }
    return false;
}

// Takes the list by value, because order sorts and cuts it.
void Annotations::showOrdered(QList<Annotation*> entries) {
    QSet<const Annotation*> changed;
    order(entries, changed);
    m_list.arrange(entries, changed);
}

void Annotations::order(QList<Annotation*>& entries, QSet<const Annotation*>& changed) const {
    // Statements are in time order before long ones are cut, so each piece is appended right after
    // the entry it came from.
    std::stable_sort(entries.begin(), entries.end(), earlier);
    splitLongEntries(entries, changed);
    // The pieces go to their time position, so that an annotation inside a
    // long statement comes after the piece it falls in and splits it.
    std::stable_sort(entries.begin(), entries.end(), earlier);
    splitAtAnnotations(entries, changed);
}

Annotation* Annotations::cut(Annotation& entry, qint64 atMs, bool newIdentity,
                             QSet<const Annotation*>& changed) {
    // When split gives nothing, the entry stays unchanged and null tells the caller to stop
    // cutting.
    std::unique_ptr<Transcript> statement = entry.statement()->split(atMs, newIdentity);
    if (!statement) {
        return nullptr;
    }
    // The cut entry is marked changed because its statement got shorter.
    changed.insert(&entry);
    // A piece stands where its phrases are, shifted and shown like its entry.
    const qint64 start = statement->startTime();
    auto* piece = new Annotation(std::move(statement));
    piece->setRawTime(start);
    // The piece takes its source's shift, file, colour and hidden flag, but is not marked custom.
    piece->setTimeShift(entry.timeShift());
    piece->setFile(entry.file());
    piece->setColor(entry.color());
    piece->setHidden(entry.hidden());
    return piece;
}

void Annotations::splitLongEntries(QList<Annotation*>& entries,
                                   QSet<const Annotation*>& changed) const {
    // For example, a 30 s limit gives 30000 ms, and a statement whose phrases run from 0 to 75 s
    // is cut at 30 s and 60 s into three pieces.
    const qint64 longest = qint64(m_phraseMaxLength) * 1000;
    if (longest < kMinimumPieceMs) {
        qInfo() << "phraseMaxLength = " << longest << " skipping...";
        return;
    }
    QList<Annotation*> cutEntries;
    cutEntries.reserve(entries.size());
    for (Annotation* entry : qAsConst(entries)) {
        cutEntries.append(entry);
        if (!isTranscript(entry)) {
            continue;
        }
        Annotation* rest = entry;
        // Phrase times do not carry the time shift; the entry's start does not either.
        while (rest->statement()->endTime() - rest->rawTime() > longest) {
            // Length cuts ask for a new identity, unlike cuts at notes, whose pieces share it so
            // that rejoin can merge them back.
            rest = cut(*rest, rest->rawTime() + longest, true, changed);
            if (rest == nullptr) {
                break;
            }
            cutEntries.append(rest);
        }
    }
    entries.swap(cutEntries);
}

// Every statement is compared with the entry after it, also one that follows
// another statement, so that an annotation inside it splits it.
void Annotations::splitAtAnnotations(QList<Annotation*>& entries,
                                     QSet<const Annotation*>& changed) {
    // The size is read on every pass, because inserted pieces grow the list and are themselves
    // compared with the entry after them.
    for (int i = 0; i + 1 < entries.size(); ++i) {
        Annotation* statement = entries.at(i);
        const Annotation* next = entries.at(i + 1);
        if (!isTranscript(statement) || !isNote(next)) {
            continue;
        }
        // The annotation's place on the statement's own time line (phrase
        // times do not carry the statement's shift).
        const qint64 at = next->timeValue() - statement->timeShift();
        // For example, with a 5 s shift and a note at 65000 ms, at is 60000; a statement ending at
        // 70000 is cut there. A note at or past the end leaves the statement whole.
        if (at < statement->statement()->endTime()) {
            // The piece shares the identity, so that it merges back when the
            // annotation goes.
            if (Annotation* piece = cut(*statement, at, false, changed)) {
                // After the annotation, and after any further annotations that
                // come before the piece's first phrase, so the list stays in
                // time order.
                int at = i + 2;
                while (at < entries.size() && isNote(entries.at(at)) &&
                       entries.at(at)->timeValue() <= piece->timeValue()) {
                    ++at;
                }
                entries.insert(at, piece);
            }
        }
    }
}

// Merges neighbouring statements with the same identity. After a merge i stays put, so a third
// piece merges too. A note between two pieces stops the merge, because i then skips past the note.
void Annotations::rejoin(QList<Annotation*>& entries, QSet<const Annotation*>& changed) {
    int i = 0;
    while (i + 1 < entries.size()) {
        Annotation* entry = entries.at(i);
        const Annotation* next = entries.at(i + 1);
        if (!isTranscript(entry)) {
            ++i;
        } else if (!isTranscript(next)) {
            i += 2;
        } else if (entry->statement()->uuid() == next->statement()->uuid()) {
            entry->statement()->mergeFrom(*next->statement());
            changed.insert(entry);
            entries.removeAt(i + 1);
        } else {
            ++i;
        }
    }
}

void Annotations::reloadFile(const QString& path) {
    QFile* file = nullptr;
    bool custom = false;
    // Custom files are searched first, then system files, so a path found in both is treated as a
    // non-custom file.
    for (QFile* candidate : qAsConst(m_customFiles)) {
        if (candidate->fileName() == path) {
            file = candidate;
            custom = true;
        }
    }
    for (QFile* candidate : qAsConst(m_systemFiles)) {
        if (candidate->fileName() == path) {
            file = candidate;
        }
    }
    if (file == nullptr) {
        return;
    }
    // A file replaced by renaming a new one over it is watched afresh.
    if (!m_watcher.files().contains(path) && QFileInfo::exists(path)) {
        m_watcher.addPath(path);
    }
    QList<Annotation*> read;
    QString error;
    if (!file->open(QIODevice::ReadOnly) || !AnnotationFile::read(*file, read, &error)) {
        // Half-written by a program that writes in place, or gone: the list
        // keeps what it showed until the file reads again.
        file->close();
        qWarning().noquote() << "Not reloaded:" << path << error;
        return;
    }
    file->close();
    // The notes still in the file keep their entries (and their rows); only
    // what another program added or removed changes.
    QMultiHash<QString, Annotation*> fresh;
    for (Annotation* entry : qAsConst(read)) {
        fresh.insert(contentKey(*entry), entry);
    }
    QList<Annotation*> entries;
    QSet<Annotation*> known;
    bool removed = false;
    for (Annotation* entry : m_list.entries()) {
        if (entry->file() == file && isNote(entry)) {
            // Each listed note uses up one fresh entry with equal content, so two identical notes
            // in the file match two listed ones.
            const auto match = fresh.find(contentKey(*entry));
            if (match == fresh.end()) {
                removed = true;
                continue;
            }
            known.insert(match.value());
            fresh.erase(match);
        }
        entries.append(entry);
    }
    QList<Annotation*> added;
    for (Annotation* entry : qAsConst(read)) {
        // The matched fresh copies are deleted; the listed entries stay and keep their rows.
        if (known.contains(entry)) {
            delete entry;
        } else {
            added.append(entry);
        }
    }
    // When nothing was added or removed, the list is left untouched.
    if (!removed && fresh.isEmpty()) {
        return;
    }
    QSet<const Annotation*> changed;
    rejoin(entries, changed);
    const Filter* filter = nullptr;
    for (const Filter* candidate : qAsConst(m_filters)) {
        if (candidate->name() == path) {
            filter = candidate;
        }
    }
    for (Annotation* entry : qAsConst(added)) {
        entry->setCustom(custom);
        // New entries take the file's custom kind and the filter's hidden flag, as entries that
        // were read at opening do.
        entry->setHidden(filter != nullptr && filter->hidden());
    }
    if (filter != nullptr) {
        appendEntries(added, *filter, entries);
    } else {
        // Without a filter for the path, the new entries are deleted and not listed.
        qDeleteAll(added);
    }
    // The merged and extended list is cut and split again before it replaces the rows.
    order(entries, changed);
    m_list.arrange(entries, changed);
}
