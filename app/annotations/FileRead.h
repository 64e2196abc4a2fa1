#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "transcripts/Details.h"

class Annotation;

// One read of a note or transcript file: what was asked and what the file
// gave, as plain data (no QObject), so that it is made on the loading thread
// and used on the user-interface thread. Whoever holds it owns the entries
// still in it; they are deleted with it unless taken.
struct FileRead {
    enum class Kind { Notes, Transcript };

    FileRead(Kind kind, const QString& path, bool custom);
    ~FileRead();
    FileRead(const FileRead&) = delete;
    FileRead& operator=(const FileRead&) = delete;

    const Kind kind;
    // The path the file was opened with.
    const QString path;
    // Notes: the user's own (editable) file.
    const bool custom;
    // Set by the loader: loads of an older generation are never delivered.
    quint64 generation = 0;

    // The outcome: the entries in file order (without their file, which the
    // manager sets), or the failure for the user.
    bool read = false;
    QString error;
    QList<Annotation*> entries;
    // Transcript: the details of its first statement, if it has them.
    std::optional<Details::Values> details;
};
