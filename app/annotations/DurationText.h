#pragma once

#include <QString>
#include <QtGlobal>

// The ISO 8601 durations of annotation and transcript files ("PT1H2M3S").
// Stateless; callable from any thread.
class DurationText {
public:
    // Milliseconds of a "PT" duration; 0 with a warning when the text does not
    // begin with "PT". A part that does not parse, or whose value is too large
    // to be a time of a recording, counts as absent.
    static qint64 toMs(const QString& text);
    // The written form of whole seconds: "PT", then hours "H", minutes "M",
    // seconds "S" where not zero; milliseconds are dropped.
    static QString fromMs(qint64 ms);
};
