#include "annotations/AnnotationSearch.h"

#include "annotations/Annotation.h"
#include "annotations/TextMatcher.h"

AnnotationSearch::AnnotationSearch(QObject* parent) : QObject(parent) {}

void AnnotationSearch::setEntries(const QList<QObject*>& entries) {
    for (QObject* entry : m_entries) {
        disconnect(entry, nullptr, this, nullptr);
    }
    m_entries = entries;
    for (QObject* entry : m_entries) {
        if (auto* annotation = qobject_cast<Annotation*>(entry)) {
            watch(annotation);
        }
    }
    Q_EMIT entriesChanged();
    update();
}

void AnnotationSearch::watch(Annotation* entry) {
    // An edited text or a file switched off changes what matches. The
    // manager follows a deletion with a new list; until then nothing matches.
    connect(entry, &Annotation::textChanged, this, &AnnotationSearch::update);
    connect(entry, &Annotation::hiddenChanged, this, &AnnotationSearch::update);
    connect(entry, &QObject::destroyed, this, [this](QObject* gone) {
        m_entries.removeAll(gone);
        forget();
    });
}

void AnnotationSearch::setQuery(const QString& query) {
    if (query == m_query) {
        return;
    }
    m_query = query;
    Q_EMIT queryChanged();
    update();
}

int AnnotationSearch::currentIndex() const {
    return m_current >= 0 ? m_matches.at(m_current) : -1;
}

QString AnnotationSearch::countText() const {
    if (m_query.trimmed().isEmpty()) {
        return QString();
    }
    return QStringLiteral("%1 z %2").arg(m_current + 1).arg(m_matches.size());
}

void AnnotationSearch::enter(bool backwards) {
    if (m_matches.isEmpty()) {
        return;
    }
    if (!backwards && m_jumpArmed && m_current >= 0) {
        m_jumpArmed = false;
        auto* entry = qobject_cast<Annotation*>(m_entries.at(m_matches.at(m_current)));
        if (entry != nullptr) {
            Q_EMIT jumpRequested(entry->timeValue());
        }
        return;
    }
    const int count = m_matches.size();
    if (m_current < 0) {
        m_current = backwards ? count - 1 : 0;
    } else {
        m_current = (m_current + (backwards ? count - 1 : 1)) % count;
    }
    m_jumpArmed = true;
    Q_EMIT currentChanged();
}

void AnnotationSearch::forget() {
    if (!m_matches.isEmpty()) {
        m_matches.clear();
        Q_EMIT matchesChanged();
    }
    if (m_current != -1) {
        m_current = -1;
        m_jumpArmed = false;
        Q_EMIT currentChanged();
    }
}

void AnnotationSearch::update() {
    const int previous = currentIndex();
    QList<int> matches;
    const QString wanted = m_query.trimmed();
    if (!wanted.isEmpty()) {
        const TextMatcher matcher(wanted);
        for (int i = 0; i < m_entries.size(); ++i) {
            auto* entry = qobject_cast<Annotation*>(m_entries.at(i));
            if (entry != nullptr && !entry->hidden() && matcher.matches(entry->plainText())) {
                matches.append(i);
            }
        }
    }
    // Stay on the same entry while it still matches.
    const int kept = previous >= 0 ? matches.indexOf(previous) : -1;
    const bool matchesMoved = matches != m_matches;
    m_matches = matches;
    if (matchesMoved) {
        Q_EMIT matchesChanged();
    }
    if (kept != m_current || matchesMoved) {
        m_current = kept;
        m_jumpArmed = false;
        Q_EMIT currentChanged();
    }
}
