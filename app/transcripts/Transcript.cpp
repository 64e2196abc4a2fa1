/*
 * Holds one speaker's phrases sorted by time and derives from them the statement's time range and
 * the highlighted phrase. Every change to the phrase list goes through phrasesChanged, which
 * recomputes the range and drops the highlight index. setPosition then finds the phrase again and
 * reports whether the rich text made by build changed. split and mergeFrom move phrases between
 * pieces of one statement, keeping the time order.
 */
#include "transcripts/Transcript.h"

#include <algorithm>

namespace {

// The last phrase is counted as lasting 2 s, so the statement stays highlighted that long after it
// begins.
constexpr qint64 kLastPhraseMs = 2000;

// Compares times only, so phrases of equal time keep the order in which they were added.
bool earlier(const Transcript::Phrase& a, const Transcript::Phrase& b) {
    return a.time < b.time;
}

} // namespace

Transcript::Transcript() : m_uuid(QUuid::createUuid()) {}

Transcript::Transcript(const QList<Phrase>& phrases, const Transcript& source, bool newIdentity)
    : m_function(source.m_function), m_role(source.m_role), m_personName(source.m_personName),
      m_personSurname(source.m_personSurname),
      m_uuid(newIdentity ? QUuid::createUuid() : source.m_uuid), m_phrases(phrases) {
    // Takes `phrases` as already sorted, as split's tail is.
    phrasesChanged();
}

void Transcript::setFunction(const QString& text) {
    m_function = text;
}

void Transcript::setRole(const QString& text) {
    m_role = text;
}

void Transcript::setPersonName(const QString& text) {
    m_personName = text;
}

void Transcript::setPersonSurname(const QString& text) {
    m_personSurname = text;
}

void Transcript::addPhrase(const Phrase& phrase) {
    // Inserted after the phrases of the same time: the list stays sorted.
    m_phrases.insert(std::upper_bound(m_phrases.begin(), m_phrases.end(), phrase, earlier), phrase);
    phrasesChanged();
}

void Transcript::addPhrases(const QList<Phrase>& phrases) {
    m_phrases.append(phrases);
    // Stable, so phrases already held stay ahead of added ones of the same time.
    std::stable_sort(m_phrases.begin(), m_phrases.end(), earlier);
    phrasesChanged();
}

std::unique_ptr<Transcript> Transcript::split(qint64 atMs, bool newIdentity) {
    if (m_phrases.size() <= 1) {
        return nullptr;
    }
    // The first phrase at or after atMs begins the piece.
    const auto first =
        std::lower_bound(m_phrases.begin(), m_phrases.end(), Phrase{QString(), atMs}, earlier);
    // At the beginning every phrase would move, at the end none. Example: times 0, 1000 and 3000
    // split at 1000 keep 0 here and move 1000 and 3000.
    if (first == m_phrases.begin() || first == m_phrases.end()) {
        return nullptr;
    }
    const int at = static_cast<int>(first - m_phrases.begin());
    const QList<Phrase> moved = m_phrases.mid(at);
    m_phrases.erase(m_phrases.begin() + at, m_phrases.end());
    phrasesChanged();
    return std::make_unique<Transcript>(moved, *this, newIdentity);
}

void Transcript::mergeFrom(const Transcript& other) {
    // Only the phrases are taken; the speaker fields of `other` are not.
    addPhrases(other.m_phrases);
}

void Transcript::phrasesChanged() {
    if (m_phrases.isEmpty()) {
        m_startTime = 0;
        m_endTime = 0;
    } else {
        m_startTime = m_phrases.first().time;
        m_endTime = m_phrases.last().time + kLastPhraseMs;
    }
    // The phrase under the position is found again at the next position.
    m_current = -1;
}

QString Transcript::build(int current) const {
    QString text = m_role.toHtmlEscaped() + QLatin1String(": ") + m_personName.toHtmlEscaped() +
                   QLatin1Char(' ') + m_personSurname.toHtmlEscaped() + QLatin1String("<br>");
    for (int i = 0; i < m_phrases.size(); ++i) {
        if (i == current) {
            text += QLatin1String("<u><b>") + m_phrases.at(i).text.toHtmlEscaped() +
                    QLatin1String("</b></u> ");
        } else {
            text += m_phrases.at(i).text.toHtmlEscaped() + QLatin1Char(' ');
        }
    }
    return text;
}

QString Transcript::text() const {
    return build(m_current);
}

QString Transcript::printedText() const {
    return build(-1);
}

QString Transcript::plainText() const {
    QString text = m_role + QLatin1String(": ") + m_personName + QLatin1Char(' ') + m_personSurname;
    for (const Phrase& phrase : m_phrases) {
        text += QLatin1Char(' ') + phrase.text;
    }
    return text;
}

bool Transcript::setPosition(qint64 ms) {
    if (m_startTime <= ms && ms <= m_endTime) {
        // The last phrase at or before the position; the first when none is.
        const auto after =
            std::upper_bound(m_phrases.begin(), m_phrases.end(), Phrase{QString(), ms}, earlier);
        // upper_bound minus one is the last phrase at or before ms: with phrases at 1000 and 5000,
        // position 6000 gives index 1. The max keeps it at 0 when there are no phrases, the range
        // is 0 to 0 and the position is 0.
        const int current = std::max(0, static_cast<int>(after - m_phrases.begin()) - 1);
        // Also true right after phrasesChanged, which set m_current to -1.
        const bool changed = !m_highlighted || current != m_current;
        m_highlighted = true;
        m_current = current;
        return changed;
    }
    if (!m_highlighted) {
        return false;
    }
    m_highlighted = false;
    m_current = -1;
    return true;
}
