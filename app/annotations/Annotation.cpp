/*
 * Gives each annotation-list entry its text in several forms. With a transcript statement the text
 * comes from it, and otherwise from the note's own m_text. The folded search text is made on first
 * use and cached until setText changes the note.
 */
#include "annotations/Annotation.h"

#include <QFile>

#include "annotations/TextMatcher.h"
#include "timetext/TimeText.h"
#include "transcripts/Transcript.h"

Annotation::Annotation() = default;

Annotation::Annotation(std::unique_ptr<Transcript> statement) : m_statement(std::move(statement)) {}

Annotation::~Annotation() = default;

QString Annotation::text() const {
    return m_statement ? m_statement->text() : m_text;
}

QString Annotation::plainText() const {
    // "\r\n" is replaced first, so a Windows line break becomes one space, not two.
    QString text = m_statement ? m_statement->plainText() : m_text;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

const QString& Annotation::searchText() const {
    // Only setText clears the cache; a change inside the statement does not rebuild it.
    if (!m_searchTextMade) {
        m_searchText = TextMatcher::fold(plainText());
        m_searchTextMade = true;
    }
    return m_searchText;
}

QString Annotation::printedText() const {
    if (m_statement) {
        return m_statement->printedText();
    }
    // The text is escaped before the <br> tags are inserted, so the tags stay markup while the
    // note's own "<" and "&" show literally.
    QString text = m_text.toHtmlEscaped();
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return text;
}

QString Annotation::timeString() const {
    return TimeText::clockWithMs(timeValue());
}

QString Annotation::kind() const {
    // A statement is "transcript" even when the protocol flag is set.
    if (m_statement) {
        return QStringLiteral("transcript");
    }
    return m_protocol ? QStringLiteral("protocol") : QStringLiteral("annotation");
}

QString Annotation::fileName() const {
    return m_file != nullptr ? m_file->fileName() : QString();
}

bool Annotation::setText(const QString& text) {
    // An equal text leaves the cached search text valid and reports no change, so the caller can
    // skip updating the views.
    if (text == m_text) {
        return false;
    }
    m_text = text;
    m_searchTextMade = false;
    return true;
}
