#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantMap>

#include <vector>

class Annotation;

// The merged annotation list as the panel's ListView, the search and the PDF
// export read it: one row per entry, in list order. It owns the entries. The
// manager (Annotations) decides the rows and changes the entries; the model
// tells the views exactly what changed (rows inserted, removed or moved, roles
// of rows changed), so that a view keeps its place without being reset.
//
// The model also follows the playback position: once per position report it
// finds the transcript statements that hold the position by time and
// highlights the phrase being spoken, touching only the rows whose highlight
// changes. And it carries the search's marks (matched rows, the match gone
// to) as roles.
//
// Thread: the user-interface thread only. Every change is signalled before the
// call returns.
class AnnotationListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The row of the statement being spoken that the list follows: a visible
    // highlighted row, the same one as long as it stays highlighted; -1 when
    // there is none.
    Q_PROPERTY(int spokenRow READ spokenRow NOTIFY spokenRowChanged)

public:
    // Role names (QML): text (a note's text, or a statement's rich text with
    // the phrase being spoken in "<u><b>"), plainText (one line, no markup),
    // timeValue (ms, what a jump seeks to), timeString ("HH:MM:SS.mmm"),
    // clockString ("HH:MM:SS", what the row shows), type (Annotation::Type),
    // kind ("annotation", "protocol" or "transcript"), system, protocol,
    // custom (editable), fileName, color, hidden (the file is switched off),
    // highlighted (the statement is being spoken), matched (found by the
    // search), current (the match the search went to), expanded (a long
    // note is shown whole) and timeUnreadable (the file's time of the entry
    // could not be read; it is listed at 00:00:00).
    enum Role {
        TextRole = Qt::UserRole + 1,
        PlainTextRole,
        TimeValueRole,
        TimeStringRole,
        ClockStringRole,
        TypeRole,
        KindRole,
        SystemRole,
        ProtocolRole,
        CustomRole,
        FileNameRole,
        ColorRole,
        HiddenRole,
        HighlightedRole,
        MatchedRole,
        CurrentRole,
        ExpandedRole,
        TimeUnreadableRole,
    };
    Q_ENUM(Role)

    explicit AnnotationListModel(QObject* parent = nullptr);
    ~AnnotationListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    int spokenRow() const;
    // The entries in row order; the model keeps ownership.
    const QList<Annotation*>& entries() const { return m_rows; }
    // The row of `entry`, or -1; right also while the views are told of a
    // change.
    int rowOf(const Annotation* entry) const;
    // Every role of the row by its name, as the delegates see it; empty for a
    // row that does not exist.
    Q_INVOKABLE QVariantMap get(int row) const;

    // Makes the rows `wanted`, in its order, in as few steps as it can: rows
    // whose entry is not in `wanted` are removed and their entries deleted;
    // entries new to the model are inserted, and owned from then on; rows out
    // of place are moved. The entries in `changed` that stay have every role
    // signalled changed. The highlight is then found again at the last
    // position.
    void arrange(const QList<Annotation*>& wanted, const QSet<const Annotation*>& changed = {});
    // Removes every row and deletes the entries.
    void clear();
    // Tells the views that the entries of rows `first` to `last` changed in
    // `roles`, after the manager changed them.
    void entriesChanged(int first, int last, const QVector<int>& roles);

    // The playback position in ms: statements whose phrases' time range holds
    // it highlight the phrase being spoken; those that held the last one and
    // do not any more lose their highlight.
    void setPosition(qint64 ms);

    // Shows the entry of `row` whole (a long note is otherwise shown
    // collapsed), for as long as it stays in the list.
    Q_INVOKABLE void setExpanded(int row, bool expanded);

    // The search's marks: the rows that match and the row gone to (-1 for
    // none). Only rows whose marks change are signalled.
    void setSearchMarks(const QList<int>& matchedRows, int currentRow);
    // The row of the match gone to, wherever it moved since; -1 when there
    // is none or it was removed.
    int currentMatchRow() const { return m_currentMatch != nullptr ? rowOf(m_currentMatch) : -1; }

Q_SIGNALS:
    void countChanged();
    void spokenRowChanged();
    // Every insertion, removal and move of one change of the list (arrange,
    // clear) is done: for readers that look at the whole list, once per
    // change rather than once per step.
    void arranged();

private:
    // A statement in the time index: its phrases' time range.
    struct Span {
        qint64 start;
        qint64 end;
        Annotation* entry;
    };

    void removeRows(int first, int last);
    void rowsChanged();
    void indexStatements();
    void highlightAt(qint64 ms);
    void followSpoken();
    void signalRows(const QSet<const Annotation*>& entries, const QVector<int>& roles);

    QList<Annotation*> m_rows;
    // Found again after the rows change, when first asked.
    mutable QHash<const Annotation*, int> m_rowOf;
    mutable bool m_rowOfStale = false;
    // The statements sorted by the start of their time range, and the longest
    // range: the statements that may hold a position start at most that long
    // before it.
    std::vector<Span> m_statements;
    qint64 m_longestSpan = 0;
    qint64 m_position = -1;
    QSet<Annotation*> m_highlighted;
    const Annotation* m_spoken = nullptr;
    int m_spokenRow = -1;
    QSet<const Annotation*> m_matched;
    const Annotation* m_currentMatch = nullptr;
    QSet<const Annotation*> m_expanded;
};
