/*
 * Matches by folding both sides the same way (the wanted text once, in the constructor, and each
 * searched text on every call), then runs a plain substring test.
 */
#include "annotations/TextMatcher.h"

TextMatcher::TextMatcher(const QString& wanted) : m_wanted(fold(wanted)) {}

bool TextMatcher::matches(const QString& text) const {
    return matchesFolded(fold(text));
}

bool TextMatcher::matchesFolded(const QString& folded) const {
    return folded.contains(m_wanted);
}

QString TextMatcher::fold(const QString& text) {
    // Decomposed, "ą" is "a" and a combining ogonek; "ł" has no decomposition.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        // Ł and ł (U+0141, U+0142) do not decompose, so they are mapped to 'l' by hand, and
        // "Ławnik" folds to "lawnik".
        if (c == QChar(0x0141) || c == QChar(0x0142)) {
            folded += QLatin1Char('l');
            continue;
        }
        folded += c;
    }
    return folded.toCaseFolded();
}
