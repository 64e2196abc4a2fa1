// The transcript reader on arbitrary bytes, then what the list does with each
// statement: highlight at positions, split in the middle and merge back.
#include <QBuffer>

#include <cstddef>
#include <cstdint>

#include "FuzzQuietLog.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"
#include "transcripts/TranscriptReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QList<Transcript*> entries;
    QList<Details*> details;
    TranscriptReader::readTranscriptFile(device, entries, details);
    for (Transcript* entry : entries) {
        const qint64 middle = entry->startTime() / 2 + entry->endTime() / 2;
        entry->timeChanged(middle);
        if (Transcript* piece = entry->split(middle, false)) {
            piece->timeChanged(middle);
            entry->mergeFrom(*piece);
            delete piece;
        }
        (void)entry->printedText();
        (void)entry->plainText();
        entry->timeChanged(entry->endTime() + 1);
    }
    qDeleteAll(entries);
    qDeleteAll(details);
    return 0;
}
