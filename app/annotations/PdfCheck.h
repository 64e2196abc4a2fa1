#pragma once

#include <QString>

// Tells whether a PDF file was written whole. The PDF writer reports no
// failure: on a full disk it leaves a file cut short that no reader opens.
// A whole file ends with "%%EOF" after a "startxref" that points at its
// cross-reference table. Stateless; any thread.
class PdfCheck {
public:
    // Empty when the file at `path` is a whole PDF; otherwise why it is not,
    // in the user's language.
    static QString problem(const QString& path);
};
