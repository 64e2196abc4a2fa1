#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include "annotations/Annotation.h"

// One speaker's statement of a transcript: an Annotation of type
// TYPE_TRANSCRIPT made of timed phrases, whose text names the speaker and
// lists the phrases and underlines the phrase under the playback position.
// The speaker's and the phrases' texts come from the file and are escaped in
// that rich text; the program's own "<br>" and "<u><b>" stay markup.
// Lives on the user-interface thread; the manager owns it.
class Transcript : public Annotation {
    Q_OBJECT
    Q_PROPERTY(QString function READ function NOTIFY dummySignal)
    Q_PROPERTY(QString role READ role NOTIFY dummySignal)
    Q_PROPERTY(QString personName READ personName NOTIFY dummySignal)
    Q_PROPERTY(QString personSurname READ personSurname NOTIFY dummySignal)
    // Changes only together with the text.
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY textChanged)

public:
    struct Phrase {
        QString text;
        // From the start of the recording, without the manager's time shift.
        qint64 time = 0;
    };

    // An empty entry with a fresh identity.
    explicit Transcript(QObject* parent = nullptr);
    // A piece holding `phrases`, with the speaker, file and colour of
    // `source`; its raw time is its first phrase's time. It shares `source`'s
    // identity unless `newIdentity`.
    Transcript(const QList<Phrase>& phrases, const Transcript& source, bool newIdentity,
               QObject* parent = nullptr);

    QString function() const { return m_function; }
    QString role() const { return m_role; }
    QString personName() const { return m_personName; }
    QString personSurname() const { return m_personSurname; }
    bool highlighted() const { return m_highlighted; }
    qint64 startTime() const { return m_startTime; }
    qint64 endTime() const { return m_endTime; }
    QUuid uuid() const { return m_uuid; }
    const QList<Phrase>& phrases() const { return m_phrases; }

    QString plainText() const override;
    QString printedText() const override;

    // The speaker fields are stored as they are; the text shows them after the
    // next change of the phrases.
    void setFunction(const QString& text);
    void setRole(const QString& text);
    void setPersonName(const QString& text);
    void setPersonSurname(const QString& text);
    // Keeps the phrases sorted by time, updates the time range and rebuilds
    // the text.
    void addPhrase(const Phrase& phrase);
    // The same for many phrases at once, with one rebuild of the text.
    void addPhrases(const QList<Phrase>& phrases);
    // Moves the phrases from the first one at or after `atMs` into a new piece
    // (the caller owns it); null when that would leave either side empty.
    Transcript* split(qint64 atMs, bool newIdentity);
    // Takes over the phrases of `other`, which the caller then deletes.
    void mergeFrom(const Transcript& other);

public Q_SLOTS:
    // The playback position in ms: inside the statement's time range the
    // phrase under it is highlighted; leaving the range restores the plain
    // text.
    void timeChanged(qlonglong time);

Q_SIGNALS:
    // Declared for QML; the speaker never changes once read.
    void dummySignal();

private:
    // The text with the phrase at `current` highlighted (none for -1); with
    // `escaped` the file's texts are escaped for the rich-text row.
    QString build(int current, bool escaped) const;
    void phrasesChanged();

    QString m_function;
    QString m_role;
    QString m_personName;
    QString m_personSurname;
    bool m_highlighted = false;
    int m_current = -1;
    qint64 m_startTime = 0;
    qint64 m_endTime = 0;
    QUuid m_uuid;
    QList<Phrase> m_phrases;
};
