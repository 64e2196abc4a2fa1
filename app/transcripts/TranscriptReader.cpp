#include "transcripts/TranscriptReader.h"

#include <QDebug>
#include <QDomDocument>

#include "timetext/TimeText.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"
#include "transcripts/XmlNesting.h"

namespace {

const QString kArray = QStringLiteral("ArrayOfAnnotation");
const QString kTranscript = QStringLiteral("Transcript");
const QString kTime = QStringLiteral("Time");

} // namespace

TranscriptReader::Entry::Entry() = default;
TranscriptReader::Entry::Entry(Entry&&) noexcept = default;
TranscriptReader::Entry& TranscriptReader::Entry::operator=(Entry&&) noexcept = default;
TranscriptReader::Entry::~Entry() = default;

bool TranscriptReader::readTranscriptFile(QIODevice& device, std::vector<Entry>& entries) {
    if (!device.isOpen()) {
        qCritical() << "File is not opened!";
        return false;
    }
    if (!device.isReadable()) {
        qCritical() << "File is not readable!";
        return false;
    }
    const QByteArray content = device.readAll();
    if (XmlNesting::tooDeep(content)) {
        qCritical() << "Nested deeper than" << XmlNesting::kDeepest << "levels";
        return false;
    }
    QDomDocument document;
    QString message;
    if (!document.setContent(content, &message)) {
        qCritical().noquote() << message;
        return false;
    }
    QDomNodeList elements = document.elementsByTagName(kArray);
    if (elements.isEmpty()) {
        elements = document.elementsByTagName(kTranscript);
    }
    entries.reserve(entries.size() + static_cast<size_t>(elements.size()));
    for (int i = 0; i < elements.size(); ++i) {
        entries.push_back(readTranscriptEntry(elements.at(i).toElement()));
    }
    return true;
}

TranscriptReader::Entry TranscriptReader::readTranscriptEntry(const QDomElement& element) {
    Entry entry;
    entry.statement = std::make_unique<Transcript>();
    QDomElement statement = element;
    if (element.tagName() == kArray) {
        entry.details = readDetails(element);
        statement = element.firstChildElement(kTranscript);
    }
    Transcript& transcript = *entry.statement;
    entry.timeText = statement.attribute(kTime);
    entry.time = TimeText::durationMs(entry.timeText);
    // Phrases are added together: sorted once, not once per phrase.
    QList<Transcript::Phrase> phrases;
    for (QDomElement child = statement.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        if (name == QLatin1String("Role")) {
            transcript.setRole(child.text());
        } else if (name == QLatin1String("Function")) {
            transcript.setFunction(child.text());
        } else if (name == QLatin1String("Person")) {
            for (QDomElement part = child.firstChildElement(); !part.isNull();
                 part = part.nextSiblingElement()) {
                if (part.tagName() == QLatin1String("Name")) {
                    transcript.setPersonName(part.text());
                } else if (part.tagName() == QLatin1String("Surname")) {
                    transcript.setPersonSurname(part.text());
                }
            }
        } else if (name == QLatin1String("Phrase")) {
            phrases.append({child.text().trimmed(), TimeText::durationMs(child.attribute(kTime))});
        }
    }
    if (!phrases.isEmpty()) {
        transcript.addPhrases(phrases);
    }
    return entry;
}

std::unique_ptr<Details> TranscriptReader::readDetails(const QDomElement& element) {
    Details::Values values;
    values.from = TimeText::isoDurationSeconds(element.attribute(QStringLiteral("From")));
    values.to = TimeText::isoDurationSeconds(element.attribute(QStringLiteral("To")));
    values.requestDate =
        QDateTime::fromString(element.attribute(QStringLiteral("RequestDate")), Qt::ISODate);
    values.realizationDate =
        QDateTime::fromString(element.attribute(QStringLiteral("RealizationDate")), Qt::ISODate);
    values.recordingType =
        Details::recordingTypeLabel(element.attribute(QStringLiteral("RecordingType")));
    values.transcriptionType =
        Details::transcriptionTypeLabel(element.attribute(QStringLiteral("TranscriptionType")));
    values.transcriptionMode =
        Details::transcriptionModeLabel(element.attribute(QStringLiteral("TranscriptionMode")));
    values.quality = element.attribute(QStringLiteral("Quality"));
    values.source = element.attribute(QStringLiteral("TranscriptionSource"));
    values.requestByVns = element.attribute(QStringLiteral("RequestByVns"));
    return std::make_unique<Details>(values);
}
