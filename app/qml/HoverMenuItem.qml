import QtQuick 2.10
import QtQuick.Controls 2.3

// A menu entry 30 px high, lit while the pointer is over it.
MenuItem {
    id: control
    hoverEnabled: true
    height: 30
    implicitHeight: 30
    highlighted: hovered

    background: Rectangle {
        color: control.highlighted ? theme.menuBackgroundSelected : theme.menuBackground
    }
}
