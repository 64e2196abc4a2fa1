/*
 * Converts between millisecond times and the program's texts. Clock strings are built by integer
 * division. "PT" durations are read part by part and written back, ISO 8601 durations are summed
 * in seconds, and typed times are checked with one anchored expression. Each parser signals text
 * it cannot read with a sentinel (0 or -1) rather than an error, and caps each part at a thousand
 * years. The functions share only the unit constants and their static regular expressions, which
 * are built on first call.
 */
#include "timetext/TimeText.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 kHourMs = 3600000;
constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kSecondMs = 1000;

// A thousand years: far beyond any recording, and three such parts add up
// without overflowing 64 bits.
constexpr double kLargestPartMs = 1000.0 * 365.25 * 24 * 3600 * 1000;

// The text before `designator`, or all of it when the designator is absent;
// the rest after the designator is left in `remaining`.
QString takePart(QString& remaining, QChar designator) {
    // When the designator is missing, `remaining` is left whole, so the next part is tried on the
    // same text: in "PT90S" the H and M parts both see "90S", fail to parse and count as 0.
    const int at = remaining.indexOf(designator);
    if (at < 0) {
        return remaining;
    }
    const QString part = remaining.left(at);
    // The designator goes too, so "1H30M" leaves "30M" for the minutes.
    remaining.remove(0, at + 1);
    return part;
}

qint64 partMs(double value, double unitMs) {
    const double ms = value * unitMs;
    // Written as a negation so that NaN, zero and negative values all give 0, along with values
    // past the cap; "PT-5S" gives 0 this way.
    if (!(ms > 0 && ms <= kLargestPartMs)) {
        return 0;
    }
    // Truncated to whole ms after rounding to whole us, so that 1.005 s, whose
    // binary value lies just below, gives 1005 ms.
    return qRound64(ms * 1000.0) / 1000;
}

// group is the index of the capture holding the unit's number in the part's expression; seconds is
// the length of one unit.
struct IsoUnit {
    int group;
    double seconds;
};

// Adds the designated numbers of `part` to `sum`; false when a number does not
// parse.
bool addIsoPart(const QRegularExpression& expression, const QString& part,
                const IsoUnit (&units)[3], const char* noMatch, double& sum) {
    const QRegularExpressionMatch match = expression.match(part);
    if (!match.hasMatch()) {
        qDebug() << noMatch;
        return false;
    }
    for (const IsoUnit& unit : units) {
        QString number = match.captured(unit.group);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        if (number.isEmpty()) {
            continue;
        }
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!ok) {
            return false;
        }
        sum += value * unit.seconds;
    }
    return true;
}

} // namespace

// Each field is the quotient by its unit reduced modulo 60, e.g. 3723004 ms gives 1 h, 62 % 60 = 2
// min and 3723 % 60 = 3 s.
QString TimeText::clock(qint64 ms) {
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(ms / kHourMs, 2, 10, zero)
        .arg((ms / kMinuteMs) % 60, 2, 10, zero)
        .arg((ms / kSecondMs) % 60, 2, 10, zero);
}

// The milliseconds are the remainder by 1000, padded to three digits: 3723004 gives 4, shown as
// "004".
QString TimeText::clockWithMs(qint64 ms) {
    return clock(ms) + QLatin1Char('.') +
           QStringLiteral("%1").arg(ms % kSecondMs, 3, 10, QLatin1Char('0'));
}

qint64 TimeText::durationMs(const QString& text) {
    // Case-sensitive, and date forms such as "P1DT2H" fail here too and give 0.
    if (!text.startsWith(QLatin1String("PT"))) {
        qWarning() << "timespan_to_ms parser error: strings doesn't start with 'PT'";
        return 0;
    }
    QString remaining = text.mid(2);
    bool ok = false;
    const qint64 hours = takePart(remaining, QLatin1Char('H')).toLongLong(&ok);
    const qint64 hoursMs = ok ? partMs(static_cast<double>(hours), kHourMs) : 0;
    const qint64 minutes = takePart(remaining, QLatin1Char('M')).toLongLong(&ok);
    const qint64 minutesMs = ok ? partMs(static_cast<double>(minutes), kMinuteMs) : 0;
    // Only the seconds may carry a fraction; partMs turns 0.5 s into 500 ms.
    const double seconds = takePart(remaining, QLatin1Char('S')).toDouble(&ok);
    const qint64 secondsMs = ok ? partMs(seconds, kSecondMs) : 0;
    return hoursMs + minutesMs + secondsMs;
}

bool TimeText::isReadableDuration(const QString& text) {
    // Anchored with ^ and $, so the whole text must fit, and only a point may start the fraction:
    // "PT1,5S" is not readable although durationMs returns 0 for it without a warning.
    static const QRegularExpression form(
        QStringLiteral("^PT(?:([0-9]+)H)?(?:([0-9]+)M)?(?:([0-9]+(?:\\.[0-9]+)?)S)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    const double units[] = {kHourMs, kMinuteMs, kSecondMs};
    for (int part = 1; part <= 3; ++part) {
        if (match.captured(part).toDouble() * units[part - 1] > kLargestPartMs) {
            return false;
        }
    }
    return true;
}

QString TimeText::duration(qint64 ms) {
    const qint64 hours = ms / kHourMs;
    // Whole seconds past the full hours: 3723999 ms gives hours 1 and rest 3723 - 3600 = 123, so 2
    // min 3 s; the 999 ms are dropped.
    const qint64 rest = ms / kSecondMs - hours * 3600;
    const qint64 minutes = rest / 60;
    const qint64 seconds = rest % 60;
    QString text = QStringLiteral("PT");
    if (hours != 0) {
        text += QString::number(hours) + QLatin1Char('H');
    }
    if (minutes != 0) {
        text += QString::number(minutes) + QLatin1Char('M');
    }
    if (seconds != 0) {
        text += QString::number(seconds) + QLatin1Char('S');
    }
    return text;
}

double TimeText::isoDurationSeconds(const QString& text) {
    // Not anchored: the match begins at the first "P", group 1 holds the date part up to "T" and
    // group 3 the time part, so "M" reads as months before "T" and as minutes after it.
    static const QRegularExpression duration(QStringLiteral("P([^T]*)(T(.*))?"));
    static const QRegularExpression datePart(
        QStringLiteral("(([0-9.,]+)Y)?(([0-9.,]+)M)?(([0-9.,]+)D)?"));
    static const QRegularExpression timePart(
        QStringLiteral("(([0-9.,]+)H)?(([0-9.,]+)M)?(([0-9.,]+)S)?"));
    // The numbers sit in groups 2, 4 and 6; a year is 31556952 s, that is 365.2425 days of 86400
    // s, and a month 2629746 s, a twelfth of it.
    static const IsoUnit dateUnits[3] = {{2, 31556952.0}, {4, 2629746.0}, {6, 86400.0}};
    static const IsoUnit timeUnits[3] = {{2, 3600.0}, {4, 60.0}, {6, 1.0}};

    const QRegularExpressionMatch match = duration.match(text);
    if (!match.hasMatch()) {
        return 0;
    }
    double sum = 0;
    // Both parts add into one sum; a failure in either returns 0 for the whole text, not a partial
    // sum.
    if (!addIsoPart(datePart, match.captured(1), dateUnits, "No P-part duration match", sum) ||
        !addIsoPart(timePart, match.captured(3), timeUnits, "No T part duration match", sum)) {
        return 0;
    }
    return sum;
}

qint64 TimeText::typedMs(const QString& text) {
    // Group 1 is the hours, present only with two colons; group 2 the minutes; group 3 the
    // seconds; group 4 the fraction after "." or ",".
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:(\\d+):)?(\\d+):)?(\\d+)(?:[.,](\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return -1;
    }
    const bool hasHours = match.capturedLength(1) > 0;
    const bool hasMinutes = match.capturedLength(2) > 0;
    // ok starts true for the absent groups; once a number fails toLongLong, the later ones are not
    // parsed and ok stays false.
    bool ok = true;
    const qint64 hours = hasHours ? match.captured(1).toLongLong(&ok) : 0;
    const qint64 minutes = hasMinutes && ok ? match.captured(2).toLongLong(&ok) : 0;
    const qint64 seconds = ok ? match.captured(3).toLongLong(&ok) : 0;
    // Longer than any recording: too many digits to be meant.
    constexpr qint64 kLongestHours = 1000000;
    // Minutes are bounded by 60 only when hours are written and seconds only when minutes are;
    // bare seconds may run up to a million hours.
    if (!ok || hours > kLongestHours || (hasHours && minutes >= 60) ||
        (hasMinutes && seconds >= 60) || (!hasMinutes && seconds > kLongestHours * 3600)) {
        return -1;
    }
    // Example "1:02:03.5": ((1 * 60 + 2) * 60 + 3) * 1000 = 3723000, and the fraction then adds
    // 500.
    qint64 ms = ((hours * 60 + minutes) * 60 + seconds) * 1000;
    if (match.capturedLength(4) > 0) {
        // Read as "0." plus the digits and rounded: "0.0006" gives 0.6 ms, which rounds to 1.
        const double fraction = (QStringLiteral("0.") + match.captured(4)).toDouble();
        ms += static_cast<qint64>(std::llround(fraction * 1000));
    }
    return ms;
}
