import QtQuick 2.10
import QtQuick.Controls 2.3

// A menu entry 30 px high (higher when a large font needs it), lit while the
// pointer is over it.
MenuItem {
    id: control
    hoverEnabled: true
    implicitHeight: Math.max(30, implicitContentHeight + 8)
    highlighted: hovered

    background: Rectangle {
        color: control.highlighted ? theme.menuBackgroundSelected : theme.menuBackground
    }
}
