#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "transcripts/Details.h"

class QIODevice;
class Transcript;

// Reads transcript files of both layouts: ArrayOfAnnotation elements carrying
// the request's details, each with its first Transcript child; or, without
// any ArrayOfAnnotation, every Transcript element of the document. Stateless;
// callable from any thread for distinct devices. What it gives is plain data
// (no QObject), so it may be made on one thread and used on another.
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
        // None for the layout without details.
        std::optional<Details::Values> details;
    };

    // Appends one entry per statement. False (nothing appended) when the
    // device is not open or readable, the content is not well-formed XML or
    // nests deeper than any transcript does, or `cancelled`, asked every
    // 1,024 statements, answers true; true also when nothing was found. Reads
    // the device as it goes: memory grows with the statements, not with the
    // file.
    static bool readTranscriptFile(QIODevice& device, std::vector<Entry>& entries,
                                   const std::function<bool()>& cancelled = {});
};
