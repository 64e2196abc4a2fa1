#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// The details of a transcription request that a transcript file carries:
// time range, dates, kinds of recording and transcription, quality, source.
// Immutable once made; lives on the user-interface thread. The reader creates
// it; the file's Filter owns it.
class Details : public QObject {
    Q_OBJECT
    Q_PROPERTY(double from READ from CONSTANT)
    Q_PROPERTY(double to READ to CONSTANT)
    Q_PROPERTY(QDateTime requestDate READ requestDate CONSTANT)
    Q_PROPERTY(QDateTime realizationDate READ realizationDate CONSTANT)
    Q_PROPERTY(QString recordingType READ recordingType CONSTANT)
    Q_PROPERTY(QString transcriptionMode READ transcriptionMode CONSTANT)
    Q_PROPERTY(QString transcriptionType READ transcriptionType CONSTANT)
    Q_PROPERTY(QString quality READ quality CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)
    Q_PROPERTY(QString requestByVns READ requestByVns CONSTANT)
    // As the window shows them: times as "hh:mm:ss", dates in Polish.
    Q_PROPERTY(QString fromText READ fromText CONSTANT)
    Q_PROPERTY(QString toText READ toText CONSTANT)
    Q_PROPERTY(QString requestDateText READ requestDateText CONSTANT)
    Q_PROPERTY(QString realizationDateText READ realizationDateText CONSTANT)

public:
    struct Values {
        double from = 0;
        double to = 0;
        QDateTime requestDate;
        QDateTime realizationDate;
        QString recordingType;
        QString transcriptionMode;
        QString transcriptionType;
        QString quality;
        QString source;
        QString requestByVns;
    };

    explicit Details(const Values& values, QObject* parent = nullptr);

    // The Polish labels of the files' codes; unknown codes give "nieznany"
    // ("Nieznany" for the transcription type).
    static QString recordingTypeLabel(const QString& code);
    static QString transcriptionModeLabel(const QString& code);
    static QString transcriptionTypeLabel(const QString& code);

    double from() const { return m_values.from; }
    double to() const { return m_values.to; }
    QDateTime requestDate() const { return m_values.requestDate; }
    QDateTime realizationDate() const { return m_values.realizationDate; }
    QString recordingType() const { return m_values.recordingType; }
    QString transcriptionMode() const { return m_values.transcriptionMode; }
    QString transcriptionType() const { return m_values.transcriptionType; }
    QString quality() const { return m_values.quality; }
    QString source() const { return m_values.source; }
    QString requestByVns() const { return m_values.requestByVns; }
    QString fromText() const;
    QString toText() const;
    QString requestDateText() const;
    QString realizationDateText() const;

private:
    const Values m_values;
};
