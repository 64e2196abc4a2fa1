// The transcript reader on arbitrary bytes, then what the list does with each
// statement: highlight at positions, split in the middle and merge back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "transcripts/Details.h"
#include "transcripts/Transcript.h"
#include "transcripts/TranscriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::vector<TranscriptReader::Entry> entries;
    TranscriptReader::readTranscriptFile(input.device(), entries);
    for (TranscriptReader::Entry& entry : entries) {
        Transcript& statement = *entry.statement;
        const qint64 middle = statement.startTime() / 2 + statement.endTime() / 2;
        statement.setPosition(middle);
        if (std::unique_ptr<Transcript> piece = statement.split(middle, false)) {
            piece->setPosition(middle);
            statement.mergeFrom(*piece);
        }
        (void)statement.text();
        (void)statement.printedText();
        (void)statement.plainText();
        statement.setPosition(statement.endTime() + 1);
    }
    return 0;
}
