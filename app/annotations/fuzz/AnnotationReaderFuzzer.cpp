// The annotation file reader on arbitrary bytes, and what the list and the
// PDF read from each entry it makes.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    QList<Annotation*> entries;
    AnnotationFile::read(input.device(), entries);
    for (Annotation* entry : entries) {
        entry->setTimeShift(-3600000);
        (void)entry->plainText();
        (void)entry->timeString();
    }
    qDeleteAll(entries);
    return 0;
}
