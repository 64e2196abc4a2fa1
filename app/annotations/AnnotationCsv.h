#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class Annotation;

// The annotation list as a spreadsheet: a CSV table (RFC 4180: every cell
// quoted, quotes doubled, rows ended by CRLF) in UTF-8 with a byte order mark,
// so that office programs show Polish letters. A header row, then one row
// per listed entry (entries of hidden files are left out): time
// ("HH:MM:SS.mmm"), file, kind ("adnotacja", "protokół", "transkrypcja") and
// text (a note as written, a statement as one line with its speaker).
//
// A cell that begins with "=", "+", "-" or "@" (or a tab or carriage return)
// would be taken for a formula by office programs: such a cell starts with an
// apostrophe, which they show as text.
//
// Thread: any; reads the entries, owns nothing.
class AnnotationCsv {
public:
    static QByteArray table(const QList<Annotation*>& entries);
    // Writes the table to `path` through a temporary file in its directory
    // that takes the name only when complete; an existing file stays as it
    // was after a failure. Returns the reason of a failure, empty on success.
    static QString write(const QString& path, const QList<Annotation*>& entries);
    // One cell, guarded and quoted.
    static QString cell(const QString& text);
};
