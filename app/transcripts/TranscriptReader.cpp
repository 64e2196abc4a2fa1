#include "transcripts/TranscriptReader.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>

#include "annotations/DurationText.h"
#include "transcripts/Details.h"
#include "transcripts/IsoDuration.h"
#include "transcripts/Transcript.h"

namespace {

const QString kArray = QStringLiteral("ArrayOfAnnotation");
const QString kTranscript = QStringLiteral("Transcript");
const QString kTime = QStringLiteral("Time");

} // namespace

bool TranscriptReader::readTranscriptFile(QIODevice& device, QList<Transcript*>& entries,
                                          QList<Details*>& details) {
    if (!device.isOpen()) {
        qCritical() << "File is not opened!";
        return false;
    }
    if (!device.isReadable()) {
        qCritical() << "File is not readable!";
        return false;
    }
    QDomDocument document;
    QString message;
    if (!document.setContent(&device, &message)) {
        qCritical().noquote() << message;
        return false;
    }
    QDomNodeList elements = document.elementsByTagName(kArray);
    if (elements.isEmpty()) {
        elements = document.elementsByTagName(kTranscript);
    }
    QFile* file = qobject_cast<QFile*>(&device);
    for (int i = 0; i < elements.size(); ++i) {
        const Entry entry = readTranscriptEntry(elements.at(i).toElement());
        entry.transcript->setFile(file);
        entries.append(entry.transcript);
        details.append(entry.details);
    }
    return true;
}

TranscriptReader::Entry TranscriptReader::readTranscriptEntry(const QDomElement& element) {
    Entry entry;
    entry.transcript = new Transcript;
    QDomElement statement = element;
    if (element.tagName() == kArray) {
        entry.details = readDetails(element);
        statement = element.firstChildElement(kTranscript);
    }
    Transcript& transcript = *entry.transcript;
    const QString timeText = statement.attribute(kTime);
    transcript.setRawTime(DurationText::toMs(timeText));
    transcript.setTimeText(timeText);
    // Phrases are added together: the text is built once, not once per phrase.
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
            phrases.append({child.text().trimmed(), DurationText::toMs(child.attribute(kTime))});
        }
    }
    // A statement without phrases keeps its empty text.
    if (!phrases.isEmpty()) {
        transcript.addPhrases(phrases);
    }
    return entry;
}

Details* TranscriptReader::readDetails(const QDomElement& element) {
    Details::Values values;
    values.from = IsoDuration::parse(element.attribute(QStringLiteral("From")));
    values.to = IsoDuration::parse(element.attribute(QStringLiteral("To")));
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
    return new Details(values);
}
