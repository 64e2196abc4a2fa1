#pragma once

class QXmlStreamReader;

// An element's text as the note and transcript readers take it from a
// QXmlStreamReader: every piece of character data inside the element, CDATA
// sections whole, plain text unless it is only white space. That is the text
// Qt's DOM gives, which the note writers use to find a note again, so that a
// note read from a file is the note a later edit or removal finds. Stateless;
// any thread.
class XmlText {
public:
    // Whether the reader's current Characters token belongs to the text.
    static bool counts(const QXmlStreamReader& reader);
};
