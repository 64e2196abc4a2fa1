#pragma once

#include <QList>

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
    struct Entry {
        // Owned by the caller.
        Transcript* transcript = nullptr;
        // Null for the layout without details; owned by the caller.
        Details* details = nullptr;
    };

    // Appends one entry per statement and, in parallel, its details (null
    // where there are none); each entry's file is the device when that is a
    // QFile. False (nothing appended) when the device is not open or readable
    // or the content is not well-formed XML; true also when nothing was found.
    static bool readTranscriptFile(QIODevice& device, QList<Transcript*>& entries,
                                   QList<Details*>& details);
    // One entry from an ArrayOfAnnotation (with its details) or a Transcript
    // element.
    static Entry readTranscriptEntry(const QDomElement& element);

private:
    static Details* readDetails(const QDomElement& element);
};
