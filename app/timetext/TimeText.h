#pragma once

#include <QString>
#include <QtGlobal>

// Every time text the program shows or reads, in one place:
// - the clock "HH:MM:SS" of the transport bar, the list rows and the PDF;
// - "HH:MM:SS.mmm", an entry's time with its milliseconds;
// - the "PT1H2M3S" durations of annotation and transcript files;
// - the ISO 8601 durations with a date part ("P1DT2H") of transcript details;
// - a time typed to go to: "hh:mm:ss", "mm:ss" or seconds.
// Clock texts truncate towards zero and never wrap the hours. Stateless;
// callable from any thread.
class TimeText {
public:
    // "HH:MM:SS" of a time in ms: each number in at least two digits; -1 and
    // 0 both give "00:00:00", 360000000 gives "100:00:00".
    static QString clock(qint64 ms);
    // The clock followed by "." and the milliseconds in three digits
    // ("01:02:03.004").
    static QString clockWithMs(qint64 ms);

    // Milliseconds of a "PT" duration (the seconds may carry a fraction with
    // "."); 0 with a warning when the text does not begin with "PT". A part
    // that does not parse, or whose value is too large to be a time of a
    // recording, counts as absent.
    static qint64 durationMs(const QString& text);
    // Whether `text` is wholly a duration durationMs reads as written: "PT",
    // then whole hours "H", whole minutes "M", seconds "S" (with a fraction),
    // each optional and within any recording's length.
    static bool isReadableDuration(const QString& text);
    // The written form of whole seconds: "PT", then hours "H", minutes "M",
    // seconds "S" where not zero; milliseconds are dropped ("PT" for 0).
    static QString duration(qint64 ms);

    // Seconds of an ISO 8601 duration with date and time parts ("P1DT2H",
    // "PT1,5S"); 0 for a text without a duration or with a number that does
    // not parse. Years count 365.2425 days and months a twelfth of that.
    static double isoDurationSeconds(const QString& text);

    // Milliseconds of a typed time: "hh:mm:ss", "mm:ss" or seconds, the last
    // part with a decimal fraction after "." or "," ("1:02:03.5", "62,25"),
    // rounded to the nearest ms; minutes and seconds after a colon are below
    // 60. -1 when the text is not such a time.
    static qint64 typedMs(const QString& text);
};
