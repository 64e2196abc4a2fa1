#pragma once

#include <QString>
#include <QtGlobal>

// A time the user types to go to: "hh:mm:ss", "mm:ss" or seconds, the last
// part with a decimal fraction ("1:02:03.5", "62,25", "75"). Minutes and
// seconds after a colon are below 60. Pure functions, any thread.
namespace TypedTime {

// Milliseconds (the fraction rounded to the nearest), or -1 when the text is
// not such a time.
qint64 parse(const QString& text);

} // namespace TypedTime
