#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Annotation;

// Prints what the annotation list shows as an A4 PDF: a heading (the
// recording, when it was printed, the time shift), then a table of time,
// text and protocol flag of every entry not switched off in the filter,
// each text as the list row shows it (a statement's speaker line and phrases
// without the highlight), and "strona N z M" under every page. Stateless;
// needs a QGuiApplication (fonts) and runs on its thread. The entries are
// read, not owned.
class AnnotationPrinter {
public:
    struct Heading {
        // The recording's file name; empty when none is open.
        QString recordingName;
        QDateTime printed;
        // The user's time shift in seconds; 0 names none.
        int timeShiftSeconds = 0;
    };

    // The document's title: "Adnotacje — NAME", or "Adnotacje" without a
    // recording.
    static QString title(const Heading& heading);
    // The printout as rich text: the heading and the table.
    static QString html(const QList<Annotation*>& entries, const Heading& heading);
    // Writes the PDF to `path`; false (logged) when it cannot be written.
    bool print(const QString& path, const QList<Annotation*>& entries, const Heading& heading);
};
