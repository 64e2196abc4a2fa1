#pragma once

#include <QString>

// ISO 8601 durations with date and time parts ("P1DT2H", "PT1,5S") as the
// transcript details give their time range. Stateless; callable from any
// thread.
class IsoDuration {
public:
    // Seconds; 0 for a text without a duration or with a number that does not
    // parse. Years count 365.2425 days and months a twelfth of that.
    static double parse(const QString& text);
};
