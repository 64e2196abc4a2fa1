/*
 * Keeps the owned annotation entries as list rows and changes them only in bracketed insert,
 * remove and move steps, so views keep their place. arrange() brings the rows to a wanted list by
 * removing, then moving and inserting. rowsChanged() then rebuilds the time-sorted statement
 * index, highlights again at the last position and updates the spoken row. Per-row marks
 * (highlighted, matched, expanded, current, spoken) are held by entry pointer, so they follow
 * their entries through moves; removeRows() clears them before deleting an entry. Row lookups go
 * through a hash that is rebuilt lazily after each change, and signalRows() turns sets of entries
 * into one dataChanged per run of neighbouring rows.
 */
#include "annotations/AnnotationListModel.h"

#include <algorithm>

#include "annotations/Annotation.h"
#include "timetext/TimeText.h"
#include "transcripts/Transcript.h"

AnnotationListModel::AnnotationListModel(QObject* parent) : QAbstractListModel(parent) {}

AnnotationListModel::~AnnotationListModel() {
    // The model owns every entry in the rows, so they are deleted here; views get no removal
    // signals.
    qDeleteAll(m_rows);
}

int AnnotationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant AnnotationListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return QVariant();
    }
    const Annotation& entry = *m_rows.at(index.row());
    switch (role) {
    case TextRole:
        return entry.text();
    case PlainTextRole:
        return entry.plainText();
    case TimeValueRole:
        return entry.timeValue();
    case TimeStringRole:
        return entry.timeString();
    case ClockStringRole:
        // Derived from the time value on each read; nothing is stored for it.
        return TimeText::clock(entry.timeValue());
    case TypeRole:
        return static_cast<int>(entry.type());
    case KindRole:
        return entry.kind();
    case SystemRole:
        return entry.system();
    case ProtocolRole:
        return entry.protocol();
    case CustomRole:
        return entry.custom();
    case FileNameRole:
        return entry.fileName();
    case ColorRole:
        return entry.color();
    case HiddenRole:
        return entry.hidden();
    case HighlightedRole:
        // Notes have no statement, so they always answer false here.
        return entry.statement() != nullptr && entry.statement()->highlighted();
    case MatchedRole:
        // Looked up by entry pointer, so a mark stays with its entry when its row moves.
        return m_matched.contains(&entry);
    case CurrentRole:
        return &entry == m_currentMatch;
    case ExpandedRole:
        return m_expanded.contains(&entry);
    case TimeUnreadableRole:
        return entry.timeUnreadable();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AnnotationListModel::roleNames() const {
    return {{TextRole, "text"},
            {PlainTextRole, "plainText"},
            {TimeValueRole, "timeValue"},
            {TimeStringRole, "timeString"},
            {ClockStringRole, "clockString"},
            {TypeRole, "type"},
            {KindRole, "kind"},
            {SystemRole, "system"},
            {ProtocolRole, "protocol"},
            {CustomRole, "custom"},
            {FileNameRole, "fileName"},
            {ColorRole, "color"},
            {HiddenRole, "hidden"},
            {HighlightedRole, "highlighted"},
            {MatchedRole, "matched"},
            {CurrentRole, "current"},
            {ExpandedRole, "expanded"},
            {TimeUnreadableRole, "timeUnreadable"}};
}

int AnnotationListModel::spokenRow() const {
    return m_spokenRow;
}

int AnnotationListModel::rowOf(const Annotation* entry) const {
    // Each change sets the stale flag before its end signal, so a view that asks during
    // endRemoveRows or endMoveRows already gets the new rows. The first call after a change costs
    // one pass over the rows; later calls are a single lookup.
    if (m_rowOfStale) {
        m_rowOf.clear();
        m_rowOf.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row) {
            m_rowOf.insert(m_rows.at(row), row);
        }
        m_rowOfStale = false;
    }
    // Entries not in the rows, nullptr included, give -1.
    return m_rowOf.value(entry, -1);
}

QVariantMap AnnotationListModel::get(int row) const {
    QVariantMap values;
    if (row < 0 || row >= m_rows.size()) {
        return values;
    }
    // Keyed by the same names QML uses, turned from Latin-1 bytes into strings.
    const QHash<int, QByteArray> names = roleNames();
    for (auto name = names.cbegin(); name != names.cend(); ++name) {
        values.insert(QString::fromLatin1(name.value()), data(index(row), name.key()));
    }
    return values;
}

void AnnotationListModel::arrange(const QList<Annotation*>& wanted,
                                  const QSet<const Annotation*>& changed) {
    const int before = m_rows.size();
    const QSet<Annotation*> kept(wanted.cbegin(), wanted.cend());
    // Removals first, from the end, so that the rows above keep their numbers.
    for (int last = m_rows.size() - 1; last >= 0;) {
        if (kept.contains(m_rows.at(last))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !kept.contains(m_rows.at(first - 1))) {
            --first;
        }
        removeRows(first, last);
        last = first - 1;
    }
    // Then, top to bottom, each row is the wanted one, an insertion of the
    // new entries that follow, or a move of a row from further down.
    const QSet<Annotation*> present(m_rows.cbegin(), m_rows.cend());
    for (int row = 0; row < wanted.size(); ++row) {
        if (row < m_rows.size() && m_rows.at(row) == wanted.at(row)) {
            continue;
        }
        if (present.contains(wanted.at(row))) {
            // Rows above `row` already match `wanted`, so the entry can only be further down.
            // Example: rows A C B, wanted A B C: at row 1, B is found at 2 and moved up to 1, and
            // row 2 then matches.
            const int from = m_rows.indexOf(wanted.at(row), row + 1);
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
            m_rows.move(from, row);
            m_rowOfStale = true;
            endMoveRows();
            continue;
        }
        // Runs of new entries go in with one insertion. Example: rows A D, wanted A B C D: at row
        // 1, B and C are new, so end stops at 3 (D); rows 1 to 2 are inserted and row jumps to 2.
        int end = row + 1;
        while (end < wanted.size() && !present.contains(wanted.at(end))) {
            ++end;
        }
        beginInsertRows(QModelIndex(), row, end - 1);
        QList<Annotation*> rows;
        rows.reserve(m_rows.size() + end - row);
        // The new list is the rows before `row`, then the new entries, then the rest; the model
        // owns the new entries from here on.
        rows << m_rows.mid(0, row) << wanted.mid(row, end - row) << m_rows.mid(row);
        m_rows.swap(rows);
        m_rowOfStale = true;
        endInsertRows();
        row = end - 1;
    }
    // Runs only once all steps are done, so the highlight and the spoken row are worked out on the
    // final rows.
    rowsChanged();
    if (m_rows.size() != before) {
        Q_EMIT countChanged();
    }
    // An empty role list means every role; entries in `changed` that are no longer in the rows
    // have no row and are skipped.
    signalRows(changed, {});
    Q_EMIT arranged();
}

void AnnotationListModel::clear() {
    // An empty list changes nothing, so nothing is signalled.
    if (m_rows.isEmpty()) {
        return;
    }
    removeRows(0, m_rows.size() - 1);
    rowsChanged();
    Q_EMIT countChanged();
    Q_EMIT arranged();
}

void AnnotationListModel::removeRows(int first, int last) {
    beginRemoveRows(QModelIndex(), first, last);
    // Copied before the erase so the entries can be deleted after the views have heard of the
    // removal.
    const QList<Annotation*> removed = m_rows.mid(first, last - first + 1);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    m_rowOfStale = true;
    endRemoveRows();
    // Each mark set drops the entry before it is deleted, so no set keeps a deleted pointer; the
    // spoken entry is chosen again in followSpoken().
    for (Annotation* entry : removed) {
        m_highlighted.remove(entry);
        m_matched.remove(entry);
        m_expanded.remove(entry);
        if (entry == m_currentMatch) {
            m_currentMatch = nullptr;
        }
        if (entry == m_spoken) {
            m_spoken = nullptr;
        }
        delete entry;
    }
}

void AnnotationListModel::entriesChanged(int first, int last, const QVector<int>& roles) {
    // Out-of-range and reversed ranges are ignored without a signal.
    if (first < 0 || last >= m_rows.size() || first > last) {
        return;
    }
    Q_EMIT dataChanged(index(first), index(last), roles);
    // A change of the hidden flag can make the spoken row invisible; an empty role list may
    // include it.
    if (roles.isEmpty() || roles.contains(HiddenRole)) {
        followSpoken();
    }
}

void AnnotationListModel::rowsChanged() {
    // Order matters: highlightAt() searches the index built here, and followSpoken() reads the
    // highlight set that highlightAt() leaves.
    indexStatements();
    // The position stays -1 until the first setPosition(), so nothing is highlighted before it.
    if (m_position >= 0) {
        highlightAt(m_position);
    }
    followSpoken();
}

void AnnotationListModel::indexStatements() {
    m_statements.clear();
    m_longestSpan = 0;
    for (Annotation* entry : qAsConst(m_rows)) {
        if (const Transcript* statement = entry->statement()) {
            // Only entries with a statement are indexed; the longest range sets how far back
            // highlightAt() has to look.
            m_statements.push_back({statement->startTime(), statement->endTime(), entry});
            m_longestSpan = std::max(m_longestSpan, statement->endTime() - statement->startTime());
        }
    }
    // Sorted by start so highlightAt() can binary-search it.
    std::sort(m_statements.begin(), m_statements.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
}

void AnnotationListModel::setPosition(qint64 ms) {
    m_position = ms;
    highlightAt(ms);
    followSpoken();
}

void AnnotationListModel::highlightAt(qint64 ms) {
    // The statements that start at or before the position, going back no
    // further than the longest statement lasts.
    QSet<Annotation*> holding;
    // Points just past the last statement that starts at or before ms; the walk goes backwards
    // from there.
    auto span = std::upper_bound(m_statements.cbegin(), m_statements.cend(), ms,
                                 [](qint64 at, const Span& s) { return at < s.start; });
    while (span != m_statements.cbegin()) {
        --span;
        // A range is at most m_longestSpan long, so one that starts earlier than this ends before
        // ms, as do all before it. Example: with a longest span of 5000 and ms 20000, a statement
        // starting before 15000 ends before 20000.
        if (span->start < ms - m_longestSpan) {
            break;
        }
        // The start is already at or before ms, so the range holds ms when the end is at or after
        // it; both ends are inclusive.
        if (ms <= span->end) {
            holding.insert(span->entry);
        }
    }
    QSet<const Annotation*> changed;
    for (Annotation* entry : qAsConst(m_highlighted)) {
        // Entries that held the last position get the new one too, so they drop their highlight;
        // they count as changed only when setPosition answers true.
        if (!holding.contains(entry) && entry->statement()->setPosition(ms)) {
            changed.insert(entry);
        }
    }
    // Entries that still hold ms also get the new position, since the phrase being spoken may move
    // within them.
    for (Annotation* entry : qAsConst(holding)) {
        if (entry->statement()->setPosition(ms)) {
            changed.insert(entry);
        }
    }
    m_highlighted.swap(holding);
    // Only the text and highlight roles are signalled, and only for the entries whose statement
    // reported a change.
    signalRows(changed, {TextRole, HighlightedRole});
}

void AnnotationListModel::followSpoken() {
    const auto visible = [this](const Annotation* entry) {
        // The cast is needed only because the set's key is non-const.
        return m_highlighted.contains(const_cast<Annotation*>(entry)) && !entry->hidden();
    };
    // The entry followed stays the same while it is highlighted and shown; otherwise the smallest
    // visible row at or after the last row followed is chosen, else the smallest visible row.
    // Example: last row 10, visible rows 4 and 12 give 12; with only 4 visible, 4 is chosen.
    if (m_spoken == nullptr || !visible(m_spoken)) {
        // The first one at or after the row last followed, else the first.
        const int from = std::max(m_spokenRow, 0);
        int after = -1;
        int first = -1;
        for (const Annotation* entry : qAsConst(m_highlighted)) {
            if (!visible(entry)) {
                continue;
            }
            const int row = rowOf(entry);
            if (first < 0 || row < first) {
                first = row;
            }
            if (row >= from && (after < 0 || row < after)) {
                after = row;
            }
        }
        const int chosen = after >= 0 ? after : first;
        m_spoken = chosen >= 0 ? m_rows.at(chosen) : nullptr;
    }
    // Worked out again even when the entry stays the same, since a move may have changed its row;
    // the signal is sent only when the row differs.
    const int row = m_spoken != nullptr ? rowOf(m_spoken) : -1;
    if (row != m_spokenRow) {
        m_spokenRow = row;
        Q_EMIT spokenRowChanged();
    }
}

void AnnotationListModel::setExpanded(int row, bool expanded) {
    // Returns without a signal when the row already has that state.
    if (row < 0 || row >= m_rows.size() || m_expanded.contains(m_rows.at(row)) == expanded) {
        return;
    }
    if (expanded) {
        m_expanded.insert(m_rows.at(row));
    } else {
        m_expanded.remove(m_rows.at(row));
    }
    Q_EMIT dataChanged(index(row), index(row), {ExpandedRole});
}

void AnnotationListModel::setSearchMarks(const QList<int>& matchedRows, int currentRow) {
    QSet<const Annotation*> matched;
    matched.reserve(matchedRows.size());
    for (const int row : matchedRows) {
        // Rows out of range are dropped.
        if (row >= 0 && row < m_rows.size()) {
            matched.insert(m_rows.at(row));
        }
    }
    const Annotation* current =
        currentRow >= 0 && currentRow < m_rows.size() ? m_rows.at(currentRow) : nullptr;
    QSet<const Annotation*> changed = matched;
    changed.unite(m_matched);
    // The union minus the intersection: only rows whose matched mark flips. Example: old {A, B}
    // and new {B, C} give {A, C}.
    changed.subtract(QSet<const Annotation*>(matched).intersect(m_matched));
    if (current != m_currentMatch) {
        changed.insert(current);
        changed.insert(m_currentMatch);
        // nullptr stands for no current match and has no row.
        changed.remove(nullptr);
    }
    m_matched.swap(matched);
    m_currentMatch = current;
    signalRows(changed, {MatchedRole, CurrentRole});
}

void AnnotationListModel::signalRows(const QSet<const Annotation*>& entries,
                                     const QVector<int>& roles) {
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(entries.size()));
    for (const Annotation* entry : entries) {
        const int row = rowOf(entry);
        if (row >= 0) {
            rows.push_back(row);
        }
    }
    // Sorted so that neighbouring rows form runs. Example: rows 3, 4, 5 and 9 give two signals, 3
    // to 5 and 9 to 9.
    std::sort(rows.begin(), rows.end());
    // One signal per run of neighbouring rows.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) {
            ++end;
        }
        Q_EMIT dataChanged(index(rows[i]), index(rows[end - 1]), roles);
        i = end;
    }
}
