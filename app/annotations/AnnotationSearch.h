#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Annotation;

// The search field of the annotation panel: which entries of the list contain
// the query (notes and transcript phrases as plain text, ignoring case and
// Polish diacritics, as `veradin-cli notes --find` matches), the match the
// user went to, and the jump of the recording to it. Entries of hidden files
// are not searched. Lives on the user-interface thread; does not own the
// entries.
class AnnotationSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> entries READ entries WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QList<int> matches READ matches NOTIFY matchesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY currentChanged)

public:
    explicit AnnotationSearch(QObject* parent = nullptr);

    QList<QObject*> entries() const { return m_entries; }
    // The list to search, in list order (the manager's annotationsModel).
    void setEntries(const QList<QObject*>& entries);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // Indices into entries of the matching entries, ascending.
    QList<int> matches() const { return m_matches; }
    // The entry index of the match gone to, or -1.
    int currentIndex() const;
    // "2 z 17": the match gone to (0 before the first Enter) and the count;
    // empty without a query.
    QString countText() const;

public Q_SLOTS:
    bool isMatch(int index) const { return m_matches.contains(index); }
    // Enter goes to the next match; Enter again on the match just gone to
    // asks for the recording to jump there (jumpRequested). Shift+Enter
    // (backwards) goes to the previous match.
    void enter(bool backwards);

Q_SIGNALS:
    void entriesChanged();
    void queryChanged();
    void matchesChanged();
    void currentChanged();
    // The time value (ms) of the match to play from.
    void jumpRequested(qint64 position);

private:
    void update();
    void forget();
    void watch(Annotation* entry);

    QList<QObject*> m_entries;
    QString m_query;
    QList<int> m_matches;
    // Position within m_matches, or -1.
    int m_current = -1;
    bool m_jumpArmed = false;
};
