#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

// One speaker's statement of a transcript file: the speaker and the timed
// phrases, kept in time order. Its text names the speaker and lists the
// phrases, with the phrase under the playback position underlined and bold
// while the position lies inside the statement. The speaker's and the
// phrases' texts come from the file and are escaped in that rich text; the
// program's own "<br>" and "<u><b>" stay markup.
//
// Plain data: not thread-safe; the annotation list's entry that holds it owns
// it (or the reader's caller, until it hands it over).
class Transcript {
public:
    struct Phrase {
        QString text;
        // From the start of the recording, without the manager's time shift.
        qint64 time = 0;
    };

    // An empty statement with a fresh identity.
    Transcript();
    // A piece holding `phrases`, with the speaker of `source`. It shares
    // `source`'s identity unless `newIdentity`.
    Transcript(const QList<Phrase>& phrases, const Transcript& source, bool newIdentity);

    QString function() const { return m_function; }
    QString role() const { return m_role; }
    QString personName() const { return m_personName; }
    QString personSurname() const { return m_personSurname; }
    // True while the position lies inside the statement (see setPosition).
    bool highlighted() const { return m_highlighted; }
    // The first phrase's time, and the last one's + 2 s; both 0 without
    // phrases.
    qint64 startTime() const { return m_startTime; }
    qint64 endTime() const { return m_endTime; }
    // Shared by all pieces cut from one statement without a new identity.
    QUuid uuid() const { return m_uuid; }
    const QList<Phrase>& phrases() const { return m_phrases; }

    // The rich text of the list row: "role: name surname<br>" and every
    // phrase followed by " ", the highlighted one as "<u><b>phrase</b></u> ".
    QString text() const;
    // The rich text of the list row without the highlight; what the PDF
    // export prints.
    QString printedText() const;
    // The speaker and the phrases without markup, separated by spaces (a
    // phrase keeps its own line breaks), for searching and listing.
    QString plainText() const;

    // The speaker fields are stored as they are.
    void setFunction(const QString& text);
    void setRole(const QString& text);
    void setPersonName(const QString& text);
    void setPersonSurname(const QString& text);
    // Keeps the phrases sorted by time and updates the time range.
    void addPhrase(const Phrase& phrase);
    // The same for many phrases at once.
    void addPhrases(const QList<Phrase>& phrases);
    // Moves the phrases from the first one at or after `atMs` into a new
    // piece; null when that would leave either side empty.
    std::unique_ptr<Transcript> split(qint64 atMs, bool newIdentity);
    // Takes over the phrases of `other`, which the caller then drops.
    void mergeFrom(const Transcript& other);

    // The playback position in ms (phrase times, without the time shift):
    // inside the time range the last phrase at or before it (the first one
    // when none is) is highlighted; outside, nothing is. True when the text
    // changed.
    bool setPosition(qint64 ms);

private:
    // The rich text with the phrase at `current` highlighted (none for -1);
    // the file's texts are escaped.
    QString build(int current) const;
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
