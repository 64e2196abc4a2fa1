/*
 * Reads note and transcript files on a single-thread pool and hands the results back on the
 * object's own thread. start() stamps each read with the current generation and queues it; the
 * task reads with a cancel check that compares that generation with the live counter, then posts
 * deliver(). deliver() emits only when the counter is unchanged, so one dropAll() both stops a
 * read under way and withholds its result. read() parses notes directly, or turns transcript
 * statements into entries, and leaves an error text on each failure.
 */
#include "annotations/AnnotationLoader.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <vector>

#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"
#include "transcripts/Transcript.h"
#include "transcripts/TranscriptReader.h"

AnnotationLoader::AnnotationLoader(QObject* parent) : QObject(parent) {
    // One thread, so reads run and finish in the order they were started.
    m_worker.setMaxThreadCount(1);
    // Idle between recordings: the thread is let go after a while.
    m_worker.setExpiryTimeout(10000);
}

AnnotationLoader::~AnnotationLoader() {
    // Makes a read under way see itself cancelled, then waits for it before any member goes.
    dropAll();
    m_worker.waitForDone();
}

void AnnotationLoader::start(const std::shared_ptr<FileRead>& file) {
    // Taken on the caller's thread, so a dropAll() between this and the task starting still
    // cancels the read.
    const quint64 generation = m_generation.load();
    file->generation = generation;
    m_worker.start([this, file, generation]() {
        read(*file, [this, generation]() { return m_generation.load() != generation; });
        // Every read is posted back, dropped ones included; deliver() sorts them out on this
        // object's thread.
        QMetaObject::invokeMethod(
            this, [this, file]() { deliver(file); }, Qt::QueuedConnection);
    });
}

void AnnotationLoader::dropAll() {
    ++m_generation;
}

void AnnotationLoader::deliver(const std::shared_ptr<FileRead>& read) {
    // Catches a dropAll() made after the read finished but before its result was delivered.
    if (read->generation != m_generation.load()) {
        return;
    }
    Q_EMIT loaded(read);
}

void AnnotationLoader::read(FileRead& read, const std::function<bool()>& cancelled) {
    const QString name = QDir::toNativeSeparators(read.path);
    QFile file(read.path);
    if (!file.exists()) {
        qCritical() << "File:" << read.path << "does not exist";
        read.error = QStringLiteral("%1: plik nie istnieje").arg(name);
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << (read.kind == FileRead::Kind::Notes ? "Failed to open file:"
                                                           : "Faild to open file:")
                    << read.path;
        read.error =
            QStringLiteral("%1: nie można otworzyć pliku (%2)").arg(name, file.errorString());
        return;
    }
    if (read.kind == FileRead::Kind::Notes) {
        read.read = AnnotationFile::read(file, read.entries, &read.error, cancelled);
        for (Annotation* entry : qAsConst(read.entries)) {
            entry->setFile(nullptr);
        }
        return;
    }
    std::vector<TranscriptReader::Entry> statements;
    // Any false return, whatever its cause, gives the same error text.
    if (!TranscriptReader::readTranscriptFile(file, statements, cancelled)) {
        read.error = QStringLiteral("%1: to nie jest czytelny plik transkrypcji").arg(name);
        return;
    }
    // A file that parses but has no statements counts as a failure.
    if (statements.empty()) {
        read.error = QStringLiteral("%1: plik transkrypcji nie zawiera wypowiedzi").arg(name);
        return;
    }
    // Only the first statement's details reach the file's filter.
    read.details = statements.front().details;
    read.entries.reserve(static_cast<int>(statements.size()));
    for (TranscriptReader::Entry& statement : statements) {
        auto* entry = new Annotation(std::move(statement.statement));
        entry->setRawTime(statement.time);
        entry->setTimeText(statement.timeText);
        read.entries.append(entry);
    }
    // Stays unset on every earlier return, so the caller can tell success from failure.
    read.read = true;
}
