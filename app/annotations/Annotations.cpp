#include "annotations/Annotations.h"

#include <QDebug>
#include <QFile>
#include <QSet>

#include <algorithm>

#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"
#include "annotations/DurationText.h"
#include "annotations/Filter.h"
#include "player/Player.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"
#include "transcripts/TranscriptReader.h"

namespace {

constexpr qint64 kMinimumPieceMs = 2000;

// What makes two entries duplicates: the same file and the same time value.
using EntryKey = QPair<const QFile*, qint64>;

EntryKey keyOf(const Annotation& entry) {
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

} // namespace

Annotations::Annotations(Player* player) : QObject(player), m_player(player) {}

Annotations::~Annotations() {
    qDeleteAll(m_entries);
    qDeleteAll(m_customFiles);
    qDeleteAll(m_systemFiles);
    qDeleteAll(m_transcriptFiles);
    qDeleteAll(m_filters);
}

QList<QObject*> Annotations::filterNames() const {
    QList<QObject*> filters;
    filters.reserve(m_filters.size());
    for (Filter* filter : m_filters) {
        filters.append(filter);
    }
    return filters;
}

QList<QObject*> Annotations::annotationsModel() const {
    QList<QObject*> entries;
    entries.reserve(m_entries.size());
    for (Annotation* entry : m_entries) {
        entries.append(entry);
    }
    return entries;
}

void Annotations::clear() {
    qDeleteAll(m_entries);
    m_entries.clear();
    Q_EMIT annotationsModelChanged();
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
}

QFile* Annotations::customFileAt(int index) const {
    if (index < 0 || index >= m_customFileNames.size()) {
        qCritical() << "Index out of range! Index:" << index
                    << "maxIndex:" << m_customFileNames.size();
        return nullptr;
    }
    const QString& name = m_customFileNames.at(index);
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
    return QColor(5, 5, 5);
}

bool Annotations::isDuplicate(const Annotation& entry) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&entry](const Annotation* other) {
        return other->file() == entry.file() && other->timeValue() == entry.timeValue();
    });
}

void Annotations::connectToPosition(Transcript* transcript) {
    connect(m_player, &Player::playbackPositionChanged, transcript, &Transcript::timeChanged);
}

void Annotations::appendFilter(Filter* filter) {
    m_filters.append(filter);
    Q_EMIT filterNamesChanged();
}

QFile* Annotations::openForReading(const QString& path, const char* openFailure) {
    auto* file = new QFile(path);
    if (!file->exists()) {
        qCritical() << "File:" << path << "does not exist";
    } else if (!file->open(QIODevice::ReadOnly)) {
        qCritical() << openFailure << path;
    } else {
        return file;
    }
    delete file;
    return nullptr;
}

void Annotations::appendEntries(const QList<Annotation*>& read, const Filter& filter) {
    QSet<EntryKey> keys = keysOf(m_entries);
    for (Annotation* entry : read) {
        entry->setTimeShift(qint64(m_timeShift) * 1000);
        entry->setColor(filter.color());
        if (keys.contains(keyOf(*entry))) {
            delete entry;
            continue;
        }
        keys.insert(keyOf(*entry));
        m_entries.append(entry);
    }
}

void Annotations::openAnnotationFile(const QString& path, bool custom) {
    QFile* file = openForReading(path, "Failed to open file:");
    if (file == nullptr) {
        Q_EMIT loadAnnotationsFailed();
        return;
    }
    const auto fail = [this, file]() {
        delete file;
        Q_EMIT loadAnnotationsFailed();
    };
    const auto sameName = [file](const QFile* other) {
        return other->fileName() == file->fileName();
    };
    if (std::any_of(m_systemFiles.cbegin(), m_systemFiles.cend(), sameName)) {
        qWarning() << "File already opend as system file!";
        return fail();
    }
    if (std::any_of(m_customFiles.cbegin(), m_customFiles.cend(), sameName)) {
        qWarning() << "File already opend as custom file!";
        return fail();
    }
    QList<Annotation*> read;
    if (!AnnotationFile::read(*file, read)) {
        return fail();
    }
    auto* filter = new Filter(file->fileName());
    qDebug() << QStringLiteral("file: %0 color: %1").arg(filter->name(), filter->color().name());
    appendFilter(filter);
    for (Annotation* entry : qAsConst(read)) {
        entry->setCustom(custom);
    }
    appendEntries(read, *filter);
    order();
    Q_EMIT annotationsModelChanged();
    file->close();
    if (custom) {
        m_customFiles.append(file);
        m_customFileNames.append(file->fileName());
        Q_EMIT customAnnotationFilesModelChanged();
    } else {
        m_systemFiles.append(file);
    }
}

void Annotations::openTranscriptFile(const QString& path) {
    QFile* file = openForReading(path, "Faild to open file:");
    QList<Transcript*> read;
    QList<Details*> details;
    if (file == nullptr || !TranscriptReader::readTranscriptFile(*file, read, details) ||
        details.isEmpty()) {
        delete file;
        Q_EMIT loadAnnotationsFailed();
        return;
    }
    // Only the first entry's details reach the filter; the others are not kept.
    qDeleteAll(details.mid(1));
    auto* filter = new Filter(file->fileName(), details.first());
    appendFilter(filter);
    QList<Annotation*> entries;
    for (Transcript* entry : qAsConst(read)) {
        connectToPosition(entry);
        entries.append(entry);
    }
    appendEntries(entries, *filter);
    m_transcriptFiles.append(file);
    order();
    Q_EMIT annotationsModelChanged();
    file->close();
}

void Annotations::createAnnotationFile(const QString& path) {
    auto* file = new QFile(path);
    // Opened without emptying it: the new document replaces the old content
    // only once it is completely written.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCritical() << "Unable to open file:" << file->fileName();
        delete file;
        Q_EMIT createAnnotationFileFailed();
        return;
    }
    if (!AnnotationFile::create(*file)) {
        delete file;
        Q_EMIT createAnnotationFileFailed();
        return;
    }
    appendFilter(new Filter(file->fileName()));
    file->close();
    m_customFiles.append(file);
    m_customFileNames.append(path);
    Q_EMIT customAnnotationFilesModelChanged();
}

void Annotations::addAnnotation(qint64 timestamp, const QString& text, int fileIndex) {
    QFile* file = customFileAt(fileIndex);
    if (file == nullptr) {
        return;
    }
    if (!file->open(QIODevice::ReadWrite)) {
        qCritical() << "Unable to open file:" << file->fileName();
        return;
    }
    auto* entry = new Annotation;
    entry->setText(text);
    const qint64 rawTime = timestamp / 1000 * 1000;
    entry->setRawTime(rawTime);
    entry->setTimeShift(qint64(m_timeShift) * 1000);
    entry->setCustom(true);
    entry->setFile(file);
    entry->setTimeText(DurationText::fromMs(rawTime));
    entry->setColor(colorOf(*file));
    entry->setHidden(isHiddenFile(fileIndex));
    if (isDuplicate(*entry)) {
        file->close();
        delete entry;
        Q_EMIT addAnnotationFailed(
            QStringLiteral("Adnotacja dla danego czas i wybranego pliku już istnieje."));
        return;
    }
    const bool appended = AnnotationFile::append(*file, *entry);
    file->close();
    if (!appended) {
        delete entry;
        Q_EMIT addAnnotationFailed();
        return;
    }
    m_entries.append(entry);
    order();
    Q_EMIT annotationsModelChanged();
}

void Annotations::closeAnnotationFile(int index) {
    QFile* file = customFileAt(index);
    if (file == nullptr) {
        return;
    }
    const auto filter = std::find_if(m_filters.begin(), m_filters.end(), [file](const Filter* f) {
        return f->name() == file->fileName();
    });
    if (filter != m_filters.end()) {
        delete *filter;
        m_filters.erase(filter);
        Q_EMIT filterNamesChanged();
    }
    m_customFileNames.removeAt(index);
    if (!m_customFiles.removeOne(file)) {
        qCritical() << "File is not on the list!";
    }
    const auto kept =
        std::stable_partition(m_entries.begin(), m_entries.end(),
                              [file](const Annotation* e) { return e->file() != file; });
    qDeleteAll(kept, m_entries.end());
    m_entries.erase(kept, m_entries.end());
    delete file;
    rejoin();
    Q_EMIT customAnnotationFilesModelChanged();
    Q_EMIT annotationsModelChanged();
}

void Annotations::removeAnnotation(int index) {
    if (index < 0 || index >= m_entries.size()) {
        qCritical() << "index out of range";
        return;
    }
    Annotation* entry = m_entries.at(index);
    // An entry its file still holds stays in the list, so that the list keeps
    // showing what the file holds.
    if (!entry->remove()) {
        return;
    }
    m_entries.removeAt(index);
    delete entry;
    rejoin();
    Q_EMIT annotationsModelChanged();
}

void Annotations::timeDelta(int seconds) {
    m_timeShift = seconds;
    for (Annotation* entry : qAsConst(m_entries)) {
        entry->setTimeShift(qint64(seconds) * 1000);
    }
}

void Annotations::setHidden(const QString& fileName, bool hidden) {
    for (Annotation* entry : qAsConst(m_entries)) {
        if (entry->file() != nullptr && entry->file()->fileName() == fileName) {
            entry->setHidden(hidden);
        }
    }
}

bool Annotations::isHiddenFile(int index) {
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

void Annotations::order() {
    const auto earlier = [](const Annotation* a, const Annotation* b) {
        return a->timeValue() < b->timeValue();
    };
    std::stable_sort(m_entries.begin(), m_entries.end(), earlier);
    splitLongEntries();
    // The pieces go to their time position, so that an annotation inside a
    // long statement comes after the piece it falls in and splits it.
    std::stable_sort(m_entries.begin(), m_entries.end(), earlier);
    splitAtAnnotations();
}

Transcript* Annotations::cut(Transcript& entry, qint64 atMs, bool newIdentity) {
    Transcript* piece = entry.split(atMs, newIdentity);
    if (piece == nullptr) {
        return nullptr;
    }
    // A piece stands where its phrases are, shifted and shown like its entry.
    piece->setTimeShift(entry.timeShift());
    piece->setHidden(entry.hidden());
    connectToPosition(piece);
    return piece;
}

void Annotations::splitLongEntries() {
    const qint64 longest = qint64(m_player->phraseMaxLength()) * 1000;
    if (longest < kMinimumPieceMs) {
        qInfo() << "phraseMaxLength = " << longest << " skipping...";
        return;
    }
    QList<Annotation*> entries;
    entries.reserve(m_entries.size());
    for (Annotation* entry : qAsConst(m_entries)) {
        entries.append(entry);
        if (!isTranscript(entry)) {
            continue;
        }
        auto* rest = static_cast<Transcript*>(entry);
        // Phrase times do not carry the time shift; the entry's start does not either.
        while (rest->endTime() - rest->rawTime() > longest) {
            rest = cut(*rest, rest->rawTime() + longest, true);
            if (rest == nullptr) {
                break;
            }
            entries.append(rest);
        }
    }
    m_entries.swap(entries);
}

// Every statement is compared with the entry after it, also one that follows
// another statement, so that an annotation inside it splits it.
void Annotations::splitAtAnnotations() {
    for (int i = 0; i + 1 < m_entries.size(); ++i) {
        Annotation* entry = m_entries.at(i);
        const Annotation* next = m_entries.at(i + 1);
        if (!isTranscript(entry) || next->type() != Annotation::TYPE_ANNOTATION) {
            continue;
        }
        auto* statement = static_cast<Transcript*>(entry);
        // Compared without the time shift, which moves both alike.
        if (next->rawTime() < statement->endTime()) {
            // The piece shares the identity, so that it merges back when the
            // annotation goes.
            if (Transcript* piece = cut(*statement, next->rawTime(), false)) {
                // After the annotation, and after any further annotations that
                // come before the piece's first phrase, so the list stays in
                // time order.
                int at = i + 2;
                while (at < m_entries.size() &&
                       m_entries.at(at)->type() == Annotation::TYPE_ANNOTATION &&
                       m_entries.at(at)->timeValue() <= piece->timeValue()) {
                    ++at;
                }
                m_entries.insert(at, piece);
            }
        }
    }
}

void Annotations::rejoin() {
    int i = 0;
    while (i + 1 < m_entries.size()) {
        Annotation* entry = m_entries.at(i);
        Annotation* next = m_entries.at(i + 1);
        if (!isTranscript(entry)) {
            ++i;
        } else if (!isTranscript(next)) {
            i += 2;
        } else if (static_cast<Transcript*>(entry)->uuid() ==
                   static_cast<Transcript*>(next)->uuid()) {
            static_cast<Transcript*>(entry)->mergeFrom(*static_cast<Transcript*>(next));
            m_entries.removeAt(i + 1);
            delete next;
        } else {
            ++i;
        }
    }
}
