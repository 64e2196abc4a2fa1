/*
 * Holds what a read was asked for; destroying it deletes every entry it still holds.
 */
#include "annotations/FileRead.h"

#include "annotations/Annotation.h"

FileRead::FileRead(Kind kind, const QString& path, bool custom)
    : kind(kind), path(path), custom(custom) {}

FileRead::~FileRead() {
    qDeleteAll(entries);
}
