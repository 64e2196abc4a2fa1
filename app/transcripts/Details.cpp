/*
 * Holds the read-only details of a transcription request and turns its codes, times and dates into
 * the texts the window shows.
 */
#include "transcripts/Details.h"

#include <QLocale>

#include <cmath>

#include "timetext/TimeText.h"

Details::Details(const Values& values, QObject* parent) : QObject(parent), m_values(values) {}

// Exact, case-sensitive matches; any other code, an empty one included, gives the unknown label.
QString Details::recordingTypeLabel(const QString& code) {
    if (code == QLatin1String("SEN")) {
        return QStringLiteral("e-uzasadnienie");
    }
    if (code == QLatin1String("PRO")) {
        return QStringLiteral("e-protokół");
    }
    return QStringLiteral("nieznany");
}

QString Details::transcriptionModeLabel(const QString& code) {
    if (code == QLatin1String("EU")) {
        return QStringLiteral("e-uzasadnienie");
    }
    if (code == QLatin1String("EP")) {
        return QStringLiteral("e-protokół");
    }
    return QStringLiteral("nieznany");
}

QString Details::transcriptionTypeLabel(const QString& code) {
    if (code == QLatin1String("AT")) {
        return QStringLiteral("Rozpoznanie ARM");
    }
    if (code == QLatin1String("FT")) {
        return QStringLiteral("Transkrypcja");
    }
    if (code == QLatin1String("CFT")) {
        return QStringLiteral("Korekta transkrypcji");
    }
    return QStringLiteral("Nieznany");
}

namespace {

QString polishDate(const QDateTime& date) {
    // The long date format of the Polish locale, whatever the system locale is.
    return QLocale(QLocale::Polish, QLocale::Poland).toString(date, QLocale::LongFormat);
}

} // namespace

QString Details::fromText() const {
    // from and to are seconds, rounded to whole ms before the clock, so 93600.4 s shows as
    // "26:00:00".
    return TimeText::clock(std::llround(m_values.from * 1000));
}

QString Details::toText() const {
    return TimeText::clock(std::llround(m_values.to * 1000));
}

QString Details::requestDateText() const {
    return polishDate(m_values.requestDate);
}

QString Details::realizationDateText() const {
    return polishDate(m_values.realizationDate);
}
