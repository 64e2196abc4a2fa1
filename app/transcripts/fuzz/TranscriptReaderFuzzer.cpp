// The transcript reader on arbitrary bytes, then what the list does with each
// statement: highlight at positions, split in the middle and merge back.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"
#include "transcripts/TranscriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    QList<Transcript*> entries;
    QList<Details*> details;
    TranscriptReader::readTranscriptFile(input.device(), entries, details);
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
