#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "annotations/AnnotationListModel.h"

// The search field of the annotation panel: which rows of the list contain
// the query (notes and transcript phrases as plain text, ignoring case and
// Polish diacritics, as `veradin-cli notes --find` matches), the match the
// user went to, and the jump of the recording to it. Entries of hidden files
// are not searched. The marks reach the list's rows as the model's matched
// and current roles.
//
// It searches again once the rows have come, gone or moved, and when a text
// or a hidden flag changes; never for the highlight of the phrase being
// spoken. Lives on the
// user-interface thread; does not own the model.
class AnnotationSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(AnnotationListModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QList<int> matches READ matches NOTIFY matchesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY currentChanged)

public:
    explicit AnnotationSearch(QObject* parent = nullptr);

    AnnotationListModel* model() const { return m_model; }
    // The list to search (the manager's annotationsModel).
    void setModel(AnnotationListModel* model);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // The rows of the matching entries, ascending.
    QList<int> matches() const { return m_matches; }
    // The row of the match gone to, or -1.
    int currentIndex() const;
    // "2 z 17": the match gone to (0 before the first Enter) and the count;
    // empty without a query.
    QString countText() const;

public Q_SLOTS:
    // Enter goes to the next match; Enter again on the match just gone to
    // asks for the recording to jump there (jumpRequested). Shift+Enter
    // (backwards) goes to the previous match.
    void enter(bool backwards);

Q_SIGNALS:
    void modelChanged();
    void queryChanged();
    void matchesChanged();
    void currentChanged();
    // The time value (ms) of the match to play from.
    void jumpRequested(qint64 position);

private:
    void update();
    void onDataChanged(const QModelIndex& first, const QModelIndex& last,
                       const QVector<int>& roles);

    QPointer<AnnotationListModel> m_model;
    QString m_query;
    QList<int> m_matches;
    // Position within m_matches, or -1.
    int m_current = -1;
    bool m_jumpArmed = false;
};
