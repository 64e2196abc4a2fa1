#include "StackingOrder.h"

#include <QQuickItem>

namespace {

// True only for two distinct items with the same non-null parent, the case in which stackBefore
// and stackAfter apply.
bool siblings(const QQuickItem* item, const QQuickItem* sibling) {
    return item != nullptr && sibling != nullptr && item != sibling &&
           item->parentItem() != nullptr && item->parentItem() == sibling->parentItem();
}

} // namespace

// Changes only the order among siblings, and through it the Tab order, not the position on screen.
void StackingOrder::placeBefore(QQuickItem* item, QQuickItem* sibling) const {
    if (siblings(item, sibling)) {
        item->stackBefore(sibling);
    }
}

void StackingOrder::placeAfter(QQuickItem* item, QQuickItem* sibling) const {
    if (siblings(item, sibling)) {
        item->stackAfter(sibling);
    }
}
