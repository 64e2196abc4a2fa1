#include "transcripts/XmlText.h"

#include <QXmlStreamReader>

#include <algorithm>

bool XmlText::counts(const QXmlStreamReader& reader) {
    if (reader.isCDATA()) {
        return true;
    }
    // Character references to white space count as white space too, as the
    // DOM takes them.
    const QStringRef text = reader.text();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
               c != QLatin1Char('\r');
    });
}
