/*
 * Keeps the recent-recordings list in memory and writes the whole list back to the settings key
 * after each change.
 */
#include "RecentRecordings.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("recentRecordings");

} // namespace

// A stored list longer than kLimit is cut to its first ten entries on load.
RecentRecordings::RecentRecordings(QObject* parent)
    : QObject(parent), m_files(QSettings().value(kKey).toStringList().mid(0, kLimit)) {}

// Example: [a, b, c] with add(b) gives [b, a, c]. Adding a new name to ten entries drops the last
// one.
void RecentRecordings::add(const QString& fileName) {
    m_files.removeAll(fileName);
    m_files.prepend(fileName);
    m_files = m_files.mid(0, kLimit);
    store();
}

QUrl RecentRecordings::take(int index) {
    // An index out of range gives an empty URL, with no signal and no change to the list.
    if (index < 0 || index >= m_files.size()) {
        return QUrl();
    }
    const QString fileName = m_files.at(index);
    if (QFileInfo(fileName).isFile()) {
        return QUrl::fromLocalFile(fileName);
    }
    m_files.removeAt(index);
    store();
    Q_EMIT missingRecording(
        QStringLiteral("Nagranie nie istnieje i zostało usunięte z listy ostatnich nagrań: ") +
        fileName);
    return QUrl();
}

void RecentRecordings::store() {
    QSettings().setValue(kKey, m_files);
    Q_EMIT filesChanged();
}
