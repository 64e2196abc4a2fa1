import QtQuick 2.10
import QtQuick.Controls 2.3

// A button of the window's menu row, lit while the pointer is over it.
Button {
    id: control
    hoverEnabled: true
    flat: true
    height: 40
    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    // Enter opens the menu chosen with Tab; Space plays and pauses.
    Keys.onReturnPressed: visualFocus ? clicked() : (event.accepted = false)
    Keys.onEnterPressed: visualFocus ? clicked() : (event.accepted = false)

    background: Rectangle {
        color: control.hovered || control.down ? theme.menuBackgroundSelected : theme.menuBackground
    }
}
