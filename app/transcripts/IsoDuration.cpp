/*
 * Sums an ISO 8601 duration into seconds. One expression splits the text at "T" into date and time
 * parts, and each part's expression picks out its numbers, which are weighted by their unit and
 * added to one total.
 */
#include "transcripts/IsoDuration.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// group is the capture index of a unit's number; seconds is that unit's length.
struct Unit {
    int group;
    double seconds;
};

// Adds the designated numbers of `part` to `sum`; false when a number does not
// parse.
bool addPart(const QRegularExpression& expression, const QString& part, const Unit (&units)[3],
             const char* noMatch, double& sum) {
    const QRegularExpressionMatch match = expression.match(part);
    if (!match.hasMatch()) {
        qDebug() << noMatch;
        return false;
    }
    for (const Unit& unit : units) {
        QString number = match.captured(unit.group);
        // The decimal comma is read as a point, so "1,5" gives 1.5.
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

double IsoDuration::parse(const QString& text) {
    // Unanchored: the match starts at the first "P"; group 1 is the date part and group 3 the time
    // part, so "M" is months before "T" and minutes after it.
    static const QRegularExpression duration(QStringLiteral("P([^T]*)(T(.*))?"));
    static const QRegularExpression datePart(
        QStringLiteral("(([0-9.,]+)Y)?(([0-9.,]+)M)?(([0-9.,]+)D)?"));
    static const QRegularExpression timePart(
        QStringLiteral("(([0-9.,]+)H)?(([0-9.,]+)M)?(([0-9.,]+)S)?"));
    static const Unit dateUnits[3] = {{2, 31556952.0}, {4, 2629746.0}, {6, 86400.0}};
    static const Unit timeUnits[3] = {{2, 3600.0}, {4, 60.0}, {6, 1.0}};

    const QRegularExpressionMatch match = duration.match(text);
    if (!match.hasMatch()) {
        return 0;
    }
    double sum = 0;
    // Any number that fails to parse, such as "1.2.3", makes the whole result 0.
    if (!addPart(datePart, match.captured(1), dateUnits, "No P-part duration match", sum) ||
        !addPart(timePart, match.captured(3), timeUnits, "No T part duration match", sum)) {
        return 0;
    }
    return sum;
}
