#pragma once

#include <QObject>

class QQuickItem;

// Moves an item among its siblings. Tab walks an item's children in their
// stacking order, which QML cannot change itself: a list view adds the row it
// makes last, also for an entry inserted above others. One instance for the
// QML engine; user-interface thread only.
class StackingOrder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts `item` just before (after) `sibling`; nothing when either is null or
    // they have different parents.
    Q_INVOKABLE void placeBefore(QQuickItem* item, QQuickItem* sibling) const;
    Q_INVOKABLE void placeAfter(QQuickItem* item, QQuickItem* sibling) const;
};
