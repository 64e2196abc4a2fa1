/*
 * Keeps the rows whose entries match the search query and the position of the match the user went
 * to, and pushes both to the model as search marks. setModel and setQuery trigger update, which
 * scans every row again. The model's arranged signal and data changes to the text or hidden roles
 * trigger it too. enter steps through the matches, and a second forward Enter on the same match
 * asks for a jump.
 */
#include "annotations/AnnotationSearch.h"

#include "annotations/Annotation.h"
#include "annotations/TextMatcher.h"

AnnotationSearch::AnnotationSearch(QObject* parent) : QObject(parent) {}

void AnnotationSearch::setModel(AnnotationListModel* model) {
    if (model == m_model) {
        return;
    }
    if (m_model != nullptr) {
        // Drops every connection from the old model to this object, so a replaced model no longer
        // triggers searches.
        disconnect(m_model, nullptr, this, nullptr);
    }
    m_model = model;
    if (m_model != nullptr) {
        // Once per change of the rows, not once per step of it.
        connect(m_model, &AnnotationListModel::arranged, this, &AnnotationSearch::update);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &AnnotationSearch::onDataChanged);
    }
    Q_EMIT modelChanged();
    update();
}

void AnnotationSearch::onDataChanged(const QModelIndex&, const QModelIndex&,
                                     const QVector<int>& roles) {
    // An edited text or a file switched off changes what matches; the phrase
    // being spoken does not.
    if (roles.isEmpty() || roles.contains(AnnotationListModel::PlainTextRole) ||
        roles.contains(AnnotationListModel::HiddenRole)) {
        update();
    }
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
    // m_current indexes m_matches; the value returned is the list row it holds.
    return m_current >= 0 ? m_matches.at(m_current) : -1;
}

QString AnnotationSearch::countText() const {
    if (m_query.trimmed().isEmpty()) {
        return QString();
    }
    // Before the first Enter m_current is -1, so this reads "0 z N"; with no match it reads "0 z
    // 0".
    return QStringLiteral("%1 z %2").arg(m_current + 1).arg(m_matches.size());
}

void AnnotationSearch::enter(bool backwards) {
    if (m_matches.isEmpty()) {
        return;
    }
    // A second forward Enter on the same match jumps instead of moving. Each step re-arms it, and
    // a rescan that changes the matches or the current one disarms it.
    if (!backwards && m_jumpArmed && m_current >= 0) {
        m_jumpArmed = false;
        Q_EMIT jumpRequested(m_model->entries().at(m_matches.at(m_current))->timeValue());
        return;
    }
    const int count = m_matches.size();
    if (m_current < 0) {
        m_current = backwards ? count - 1 : 0;
    } else {
        // Adding count - 1 steps back without going negative: with 5 matches, going backwards from
        // 0 gives (0 + 4) % 5 = 4, the last one.
        m_current = (m_current + (backwards ? count - 1 : 1)) % count;
    }
    m_jumpArmed = true;
    Q_EMIT currentChanged();
    m_model->setSearchMarks(m_matches, currentIndex());
}

void AnnotationSearch::update() {
    // The row of the match gone to, which the list follows through its changes.
    const int previous = m_model != nullptr ? m_model->currentMatchRow() : -1;
    QList<int> matches;
    int kept = -1;
    const QString wanted = m_query.trimmed();
    if (m_model != nullptr && !wanted.isEmpty()) {
        const TextMatcher matcher(wanted);
        const QList<Annotation*>& entries = m_model->entries();
        for (int row = 0; row < entries.size(); ++row) {
            const Annotation* entry = entries.at(row);
            if (!entry->hidden() && matcher.matchesFolded(entry->searchText())) {
                // Stay on the same entry while it still matches.
                if (row == previous) {
                    // kept becomes the new position of the previously current row, or stays -1
                    // when that row no longer matches.
                    kept = matches.size();
                }
                matches.append(row);
            }
        }
    }
    const bool matchesMoved = matches != m_matches;
    m_matches = matches;
    if (matchesMoved) {
        Q_EMIT matchesChanged();
    }
    // A changed match list also resets the current match and disarms the jump, even when the same
    // row was kept.
    if (kept != m_current || matchesMoved) {
        m_current = kept;
        m_jumpArmed = false;
        Q_EMIT currentChanged();
    }
    if (m_model != nullptr) {
        m_model->setSearchMarks(m_matches, currentIndex());
    }
}
