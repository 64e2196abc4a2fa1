#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Annotation;
class Filter;

// The annotation list as veradin-cli notes prints it: one tab-separated line
// per entry (time, kind, file, plain text), or one JSON document with the
// entries and the open files. Reads the entries and filters, owns nothing.
class NotesListing {
public:
    // Which files are custom and which transcripts; the others are system
    // files.
    NotesListing(const QStringList& customFiles, const QStringList& transcriptFiles);

    QByteArray text(const QList<Annotation*>& entries) const;
    QByteArray json(const QList<Annotation*>& entries, const QList<Filter*>& filters) const;

private:
    QString kindOf(const Filter& filter) const;

    QStringList m_customFiles;
    QStringList m_transcriptFiles;
};
