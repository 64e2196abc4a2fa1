// The annotation file reader on arbitrary bytes, and what the list and the
// PDF read from each entry it makes.
#include <QBuffer>

#include <cstddef>
#include <cstdint>

#include "FuzzQuietLog.h"
#include "annotations/Annotation.h"
#include "annotations/AnnotationFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QList<Annotation*> entries;
    AnnotationFile::read(device, entries);
    for (Annotation* entry : entries) {
        entry->setTimeShift(-3600000);
        (void)entry->plainText();
        (void)entry->timeString();
    }
    qDeleteAll(entries);
    return 0;
}
