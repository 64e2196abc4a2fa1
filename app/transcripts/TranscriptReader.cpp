/*
 * Reads a transcript XML file in one streaming pass into entries, each owning a statement and, for
 * an ArrayOfAnnotation, the request's details. A stack of Open records mirrors the open elements.
 * A start tag is classified by its tag and its parent's kind, text is gathered into every open
 * field, and the end tag stores the gathered value into the entry's statement. Phrases are
 * collected on their statement's record and sorted once when it closes. Entries reach the caller's
 * list only after the whole file has parsed, so a failed or cancelled read leaves that list as it
 * was.
 */
#include "transcripts/TranscriptReader.h"

#include <QDebug>
#include <QXmlStreamReader>

#include "timetext/TimeText.h"
#include "transcripts/Transcript.h"
#include "transcripts/XmlNesting.h"
#include "transcripts/XmlText.h"

namespace {

// Compared with qualified names, so with namespace processing off a prefixed tag does not match.
const QString kArray = QStringLiteral("ArrayOfAnnotation");
const QString kTranscript = QStringLiteral("Transcript");
const QString kTime = QStringLiteral("Time");

// Missing attributes read as empty strings: From and To then give 0 s, the dates are invalid and
// the codes get the unknown labels.
Details::Values detailsOf(const QXmlStreamAttributes& attributes) {
    const auto attribute = [&attributes](const char* name) {
        return attributes.value(QLatin1String(name)).toString();
    };
    Details::Values values;
    values.from = TimeText::isoDurationSeconds(attribute("From"));
    values.to = TimeText::isoDurationSeconds(attribute("To"));
    values.requestDate = QDateTime::fromString(attribute("RequestDate"), Qt::ISODate);
    values.realizationDate = QDateTime::fromString(attribute("RealizationDate"), Qt::ISODate);
    values.recordingType = Details::recordingTypeLabel(attribute("RecordingType"));
    values.transcriptionType = Details::transcriptionTypeLabel(attribute("TranscriptionType"));
    values.transcriptionMode = Details::transcriptionModeLabel(attribute("TranscriptionMode"));
    values.quality = attribute("Quality");
    values.source = attribute("TranscriptionSource");
    values.requestByVns = attribute("RequestByVns");
    return values;
}

// One open element and what it stands for.
struct Open {
    // The order matters: the Characters case feeds text to every kind from Role on, so a kind
    // added after Phrase would collect text too.
    enum Kind { Other, Array, Statement, Person, Role, Function, Name, Surname, Phrase };
    Kind kind = Other;
    // Array, Statement: the entry it fills. Fields: the entry of the
    // statement they belong to, and the statement's place on the stack.
    int entry = -1;
    // Set for the statement's direct children; a Phrase uses it to reach its statement's record.
    int statementAt = -1;
    // Array: its first Transcript child has come.
    bool hasStatement = false;
    // Statement: its phrases, added together (sorted once, not per phrase).
    QList<Transcript::Phrase> phrases;
    // Fields: the text gathered; Phrase: its time.
    QString text;
    qint64 time = 0;
};

} // namespace

TranscriptReader::Entry::Entry() = default;
TranscriptReader::Entry::Entry(Entry&&) noexcept = default;
TranscriptReader::Entry& TranscriptReader::Entry::operator=(Entry&&) noexcept = default;
TranscriptReader::Entry::~Entry() = default;

bool TranscriptReader::readTranscriptFile(QIODevice& device, std::vector<Entry>& entries,
                                          const std::function<bool()>& cancelled) {
    if (!device.isOpen()) {
        qCritical() << "File is not opened!";
        return false;
    }
    if (!device.isReadable()) {
        qCritical() << "File is not readable!";
        return false;
    }
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    std::vector<Open> open;
    std::vector<Entry> read;
    // Statements read before the first ArrayOfAnnotation are dropped once one
    // comes: then only the arrays' statements count.
    std::vector<bool> fromArray;
    bool sawArray = false;
    bool tooDeep = false;
    bool stopped = false;
    const auto newEntry = [&](bool inArray) {
        // Polls the cancel callback whenever the count is a multiple of 1024, first for the first
        // entry; an empty callback is never called. The entry is still made, and the loop stops
        // after this event.
        if (read.size() % 1024 == 0 && cancelled && cancelled()) {
            stopped = true;
        }
        read.emplace_back();
        read.back().statement = std::make_unique<Transcript>();
        fromArray.push_back(inArray);
        return static_cast<int>(read.size()) - 1;
    };
    while (!reader.atEnd() && !tooDeep && !stopped) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Checked before the push, so the stack never exceeds XmlNesting::kDeepest; the read
            // fails instead.
            if (static_cast<int>(open.size()) >= XmlNesting::kDeepest) {
                tooDeep = true;
                break;
            }
            const QStringRef tag = reader.qualifiedName();
            const Open* parent = open.empty() ? nullptr : &open.back();
            const int parentAt = static_cast<int>(open.size()) - 1;
            Open element;
            // Each ArrayOfAnnotation, at any depth, opens a new entry marked as coming from an
            // array.
            if (tag == kArray) {
                sawArray = true;
                element.kind = Open::Array;
                element.entry = newEntry(true);
                read.back().details = detailsOf(reader.attributes());
            } else if (tag == kTranscript && (parent != nullptr && parent->kind == Open::Array &&
                                              !parent->hasStatement)) {
                // Only the first Transcript child fills the array's entry; later ones fall through
                // to Other, and so do all their children.
                open.back().hasStatement = true;
                element.kind = Open::Statement;
                element.entry = open.back().entry;
            } else if (tag == kTranscript && !sawArray) {
                // A Transcript outside an array gets its own entry only while no array has come;
                // after that it is ignored.
                element.kind = Open::Statement;
                element.entry = newEntry(false);
            } else if (parent != nullptr && parent->kind == Open::Statement) {
                // Children of a statement with other tags stay Other but still carry the entry.
                element.entry = parent->entry;
                element.statementAt = parentAt;
                if (tag == QLatin1String("Role")) {
                    element.kind = Open::Role;
                } else if (tag == QLatin1String("Function")) {
                    element.kind = Open::Function;
                } else if (tag == QLatin1String("Person")) {
                    element.kind = Open::Person;
                } else if (tag == QLatin1String("Phrase")) {
                    element.kind = Open::Phrase;
                    // A missing or non-"PT" Time gives 0, with durationMs's warning.
                    element.time =
                        TimeText::durationMs(reader.attributes().value(kTime).toString());
                }
            } else if (parent != nullptr && parent->kind == Open::Person) {
                // Name and Surname count only directly inside a Person that is itself directly
                // inside a statement.
                element.entry = parent->entry;
                if (tag == QLatin1String("Name")) {
                    element.kind = Open::Name;
                } else if (tag == QLatin1String("Surname")) {
                    element.kind = Open::Surname;
                }
            }
            if (element.kind == Open::Statement) {
                Entry& entry = read.at(static_cast<size_t>(element.entry));
                // For an array, the statement's Time replaces the array entry's empty time text;
                // both the text and its value in ms are kept.
                entry.timeText = reader.attributes().value(kTime).toString();
                entry.time = TimeText::durationMs(entry.timeText);
            }
            open.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters:
            // XmlText::counts decides which text events are gathered.
            if (XmlText::counts(reader)) {
                // Appended to every open field, not just the innermost, so text inside an element
                // nested in a Phrase still joins that phrase.
                for (Open& element : open) {
                    if (element.kind >= Open::Role) {
                        element.text.append(reader.text());
                    }
                }
            }
            break;
        case QXmlStreamReader::EndElement: {
            Open& element = open.back();
            // Null only for elements outside any entry, which are Other and never use it.
            Transcript* statement =
                element.entry >= 0 ? read.at(static_cast<size_t>(element.entry)).statement.get()
                                   : nullptr;
            switch (element.kind) {
            case Open::Array:
                if (!element.hasStatement) {
                    // No statement: time 0, with the parser's warning.
                    Entry& entry = read.at(static_cast<size_t>(element.entry));
                    entry.time = TimeText::durationMs(entry.timeText);
                }
                break;
            case Open::Statement:
                if (!element.phrases.isEmpty()) {
                    // One addPhrases per statement: a single stable sort instead of an insertion
                    // per phrase.
                    statement->addPhrases(element.phrases);
                }
                break;
            case Open::Role:
                statement->setRole(element.text);
                break;
            case Open::Function:
                statement->setFunction(element.text);
                break;
            case Open::Name:
                statement->setPersonName(element.text);
                break;
            case Open::Surname:
                statement->setPersonSurname(element.text);
                break;
            case Open::Phrase:
                // The statement's record stays lower on the stack while its phrases are open, so
                // statementAt is a valid index here.
                open.at(static_cast<size_t>(element.statementAt))
                    .phrases.append({element.text.trimmed(), element.time});
                break;
            case Open::Other:
            case Open::Person:
                break;
            }
            open.pop_back();
            break;
        }
        default:
            break;
        }
    }
    // A cancelled read returns false without a message.
    if (stopped) {
        return false;
    }
    if (tooDeep) {
        qCritical() << "Nested deeper than" << XmlNesting::kDeepest << "levels";
        return false;
    }
    // Includes a file that ends before all its elements close.
    if (reader.hasError()) {
        qCritical().noquote() << reader.errorString();
        return false;
    }
    entries.reserve(entries.size() + read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        // With any array in the file, only array entries are kept; otherwise every statement read
        // is.
        if (!sawArray || fromArray[i]) {
            // Appended after what `entries` already holds.
            entries.push_back(std::move(read[i]));
        }
    }
    return true;
}
