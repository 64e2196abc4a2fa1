#pragma once

#include <QByteArray>

// The nesting check that note and transcript files pass before the DOM
// parser sees them: that parser recurses once per level and overflows the
// stack on a hostile file (tens of thousands of levels) long before its own
// limits. Stateless; any thread.
class XmlNesting {
public:
    // Far deeper than any note or transcript file is.
    static constexpr int kDeepest = 64;

    // Whether `content` nests elements deeper than kDeepest. Content that is
    // not well-formed is not judged here (the parser reports it).
    static bool tooDeep(const QByteArray& content);
};
