/*
 * Turns a typed time into milliseconds with one anchored pattern: optional hours and minutes
 * before colons, whole seconds, then an optional fraction after a dot or comma. Any other text,
 * out-of-range fields or unreadable numbers give -1.
 */
#include "player/TypedTime.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace TypedTime {

qint64 parse(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:(\\d+):)?(\\d+):)?(\\d+)(?:[.,](\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return -1;
    }
    // With one colon, the pattern fills group 2 and not group 1, so "62:05" has minutes but no
    // hours.
    const bool hasHours = match.capturedLength(1) > 0;
    const bool hasMinutes = match.capturedLength(2) > 0;
    bool ok = true;
    const qint64 hours = hasHours ? match.captured(1).toLongLong(&ok) : 0;
    const qint64 minutes = hasMinutes && ok ? match.captured(2).toLongLong(&ok) : 0;
    const qint64 seconds = ok ? match.captured(3).toLongLong(&ok) : 0;
    // Longer than any recording: too many digits to be meant.
    constexpr qint64 kLongestHours = 1000000;
    if (!ok || hours > kLongestHours || (hasHours && minutes >= 60) ||
        (hasMinutes && seconds >= 60) || (!hasMinutes && seconds > kLongestHours * 3600)) {
        return -1;
    }
    qint64 ms = ((hours * 60 + minutes) * 60 + seconds) * 1000;
    if (match.capturedLength(4) > 0) {
        const double fraction = (QStringLiteral("0.") + match.captured(4)).toDouble();
        // For example, "1:02:03.5" gives 3723 s, which is 3723000 ms, plus round(0.5 * 1000), for
        // 3723500 ms.
        ms += static_cast<qint64>(std::llround(fraction * 1000));
    }
    return ms;
}

} // namespace TypedTime
