#include "annotations/DurationText.h"

#include <QDebug>

namespace {

// A thousand years: far beyond any recording, and three such parts add up
// without overflowing 64 bits.
constexpr double kLargestPartMs = 1000.0 * 365.25 * 24 * 3600 * 1000;

// The text before `designator`, or all of it when the designator is absent;
// the rest after the designator is left in `remaining`.
QString takePart(QString& remaining, QChar designator) {
    const int at = remaining.indexOf(designator);
    if (at < 0) {
        return remaining;
    }
    const QString part = remaining.left(at);
    remaining.remove(0, at + 1);
    return part;
}

qint64 partMs(double value, double unitMs) {
    const double ms = value * unitMs;
    if (!(ms > 0 && ms <= kLargestPartMs)) {
        return 0;
    }
    // Truncated to whole ms after rounding to whole us, so that 1.005 s, whose
    // binary value lies just below, gives 1005 ms.
    return qRound64(ms * 1000.0) / 1000;
}

} // namespace

qint64 DurationText::toMs(const QString& text) {
    if (!text.startsWith(QLatin1String("PT"))) {
        qWarning() << "timespan_to_ms parser error: strings doesn't start with 'PT'";
        return 0;
    }
    QString remaining = text.mid(2);
    bool ok = false;
    const qint64 hours = takePart(remaining, QLatin1Char('H')).toLongLong(&ok);
    const qint64 hoursMs = ok ? partMs(static_cast<double>(hours), 3600000.0) : 0;
    const qint64 minutes = takePart(remaining, QLatin1Char('M')).toLongLong(&ok);
    const qint64 minutesMs = ok ? partMs(static_cast<double>(minutes), 60000.0) : 0;
    const double seconds = takePart(remaining, QLatin1Char('S')).toDouble(&ok);
    const qint64 secondsMs = ok ? partMs(seconds, 1000.0) : 0;
    return hoursMs + minutesMs + secondsMs;
}

QString DurationText::fromMs(qint64 ms) {
    const qint64 hours = ms / 3600000;
    const qint64 rest = ms / 1000 - hours * 3600;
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
