import QtQuick 2.10

// A frame around the control that holds the keyboard focus (reached with Tab,
// arrows or a shortcut, not a click). It is drawn inside that control, so it
// moves, clips and disappears with it, in the window and in pop-ups alike.
Rectangle {
    // The window's item with the active focus.
    property Item focusItem: null
    readonly property Item framed: focusItem !== null && focusItem.visualFocus === true ? focusItem : null

    parent: framed
    visible: framed !== null
    x: 0
    y: 0
    width: framed ? framed.width : 0
    height: framed ? framed.height : 0
    z: 1000
    color: "transparent"
    border.color: "white"
    border.width: 2
    radius: 2
}
