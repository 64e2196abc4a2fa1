#include "transcripts/XmlNesting.h"

#include <QXmlStreamReader>

bool XmlNesting::tooDeep(const QByteArray& content) {
    // The stream reader keeps its own stack of open elements on the heap.
    QXmlStreamReader reader(content);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kDeepest) {
            return true;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}
