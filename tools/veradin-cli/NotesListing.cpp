/*
 * Turns the filtered annotation list into the notes command's output. text() writes one
 * tab-separated line per entry. json() builds a document with an "entries" array from entryObject
 * and a "files" array, one object per filter. kindOf labels each filter as custom, transcript or
 * system from the two name lists given at construction.
 */
#include "NotesListing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "annotations/Annotation.h"
#include "annotations/Filter.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"

namespace {

// An invalid date becomes JSON null rather than an empty string.
QJsonValue dateValue(const QDateTime& date) {
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue();
}

// Converts a transcript's details into one JSON object; both dates go through dateValue, so an
// unset date appears as null.
QJsonObject detailsObject(const Details& details) {
    return {{QStringLiteral("from"), details.from()},
            {QStringLiteral("to"), details.to()},
            {QStringLiteral("request_date"), dateValue(details.requestDate())},
            {QStringLiteral("realization_date"), dateValue(details.realizationDate())},
            {QStringLiteral("recording_type"), details.recordingType()},
            {QStringLiteral("transcription_mode"), details.transcriptionMode()},
            {QStringLiteral("transcription_type"), details.transcriptionType()},
            {QStringLiteral("quality"), details.quality()},
            {QStringLiteral("source"), details.source()},
            {QStringLiteral("request_by_vns"), details.requestByVns()}};
}

// An entry counts as a transcript exactly when it has a statement. Only then are role, function,
// name, surname and the phrase list with each phrase's time and text added.
QJsonObject entryObject(const Annotation& entry) {
    const Transcript* transcript = entry.statement();
    QJsonObject object{{QStringLiteral("time_ms"), entry.timeValue()},
                       {QStringLiteral("raw_time_ms"), entry.rawTime()},
                       {QStringLiteral("type"), transcript != nullptr
                                                    ? QStringLiteral("transcript")
                                                    : QStringLiteral("annotation")},
                       {QStringLiteral("system"), entry.system()},
                       {QStringLiteral("protocol"), entry.protocol()},
                       {QStringLiteral("custom"), entry.custom()},
                       {QStringLiteral("hidden"), entry.hidden()},
                       {QStringLiteral("file"), entry.fileName()},
                       {QStringLiteral("text"), entry.plainText()}};
    if (transcript != nullptr) {
        QJsonArray phrases;
        for (const Transcript::Phrase& phrase : transcript->phrases()) {
            phrases.append(QJsonObject{{QStringLiteral("time_ms"), phrase.time},
                                       {QStringLiteral("text"), phrase.text}});
        }
        object.insert(QStringLiteral("role"), transcript->role());
        object.insert(QStringLiteral("function"), transcript->function());
        object.insert(QStringLiteral("name"), transcript->personName());
        object.insert(QStringLiteral("surname"), transcript->personSurname());
        object.insert(QStringLiteral("phrases"), phrases);
    }
    return object;
}

} // namespace

NotesListing::NotesListing(const QStringList& customFiles, const QStringList& transcriptFiles)
    : m_customFiles(customFiles), m_transcriptFiles(transcriptFiles) {}

// Each entry becomes time, kind, file and plain text joined by tabs and ended with a newline,
// encoded as UTF-8; an empty list gives an empty result.
QByteArray NotesListing::text(const QList<Annotation*>& entries) const {
    QByteArray out;
    for (const Annotation* entry : entries) {
        QStringList fields = {entry->timeString(), entry->kind(), entry->fileName(),
                              entry->plainText()};
        for (QString& field : fields) {
            // A tab inside a field would read as the next field.
            field.replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
        out += fields.join(QLatin1Char('\t')).toUtf8();
        out += '\n';
    }
    return out;
}

// The custom list is checked first, so a name in both lists counts as custom; a name in neither is
// a system file.
QString NotesListing::kindOf(const Filter& filter) const {
    if (m_customFiles.contains(filter.name())) {
        return QStringLiteral("custom");
    }
    return m_transcriptFiles.contains(filter.name()) ? QStringLiteral("transcript")
                                                     : QStringLiteral("system");
}

// "details" appears only for filters that have details. The document is written indented.
QByteArray NotesListing::json(const QList<Annotation*>& entries,
                              const QList<Filter*>& filters) const {
    QJsonArray entryArray;
    for (const Annotation* entry : entries) {
        entryArray.append(entryObject(*entry));
    }
    QJsonArray fileArray;
    for (const Filter* filter : filters) {
        QJsonObject file{{QStringLiteral("name"), filter->name()},
                         {QStringLiteral("kind"), kindOf(*filter)},
                         {QStringLiteral("color"), filter->color().name()}};
        if (filter->details() != nullptr) {
            file.insert(QStringLiteral("details"), detailsObject(*filter->details()));
        }
        fileArray.append(file);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("entries"), entryArray},
                                     {QStringLiteral("files"), fileArray}})
        .toJson(QJsonDocument::Indented);
}
