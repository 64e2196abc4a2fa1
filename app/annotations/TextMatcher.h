#pragma once

#include <QString>

// Finds a text inside others ignoring case and diacritics, so that "sad"
// finds "Sąd" and "LAWNIK" finds "ławnik". Immutable; callable from any
// thread.
class TextMatcher {
public:
    explicit TextMatcher(const QString& wanted);

    // True when `text` contains the wanted text; an empty wanted text is
    // found in every text.
    bool matches(const QString& text) const;
    // The same for a text already passed through fold(), which callers
    // searching many texts again and again keep.
    bool matchesFolded(const QString& folded) const;

    // `text` in lower case without diacritics ("Łódź" gives "lodz").
    static QString fold(const QString& text);

private:
    QString m_wanted;
};
