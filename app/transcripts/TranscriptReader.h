#pragma once

#include <QString>

#include <memory>
#include <vector>

class Details;
class QDomElement;
class QIODevice;
class Transcript;

// Reads transcript files of both layouts: ArrayOfAnnotation elements carrying
// the request's details, each with its first Transcript child; or, without
// any ArrayOfAnnotation, every Transcript element of the document. Stateless;
// callable from any thread for distinct devices.
class TranscriptReader {
public:
    // One statement as the file holds it.
    struct Entry {
        Entry();
        Entry(Entry&&) noexcept;
        Entry& operator=(Entry&&) noexcept;
        ~Entry();

        std::unique_ptr<Transcript> statement;
        // The statement's Time attribute as written, and its value in ms.
        QString timeText;
        qint64 time = 0;
        // Null for the layout without details.
        std::unique_ptr<Details> details;
    };

    // Appends one entry per statement. False (nothing appended) when the
    // device is not open or readable or the content is not well-formed XML
    // or nests deeper than any transcript does;
    // true also when nothing was found.
    static bool readTranscriptFile(QIODevice& device, std::vector<Entry>& entries);
    // One entry from an ArrayOfAnnotation (with its details) or a Transcript
    // element.
    static Entry readTranscriptEntry(const QDomElement& element);

private:
    static std::unique_ptr<Details> readDetails(const QDomElement& element);
};
