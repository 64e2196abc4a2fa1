#include "transcripts/Details.h"

Details::Details(const Values& values, QObject* parent) : QObject(parent), m_values(values) {}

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
