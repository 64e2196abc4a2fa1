import QtQuick 2.10
import QtQuick.Controls 2.3

// A 6 px scroll bar, shown only when the content does not fit the view.
ScrollBar {
    id: control
    implicitWidth: 6
    implicitHeight: 6
    padding: 0
    visible: size < 1.0
    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: (control.orientation === Qt.Vertical ? width : height) / 2
        color: control.pressed ? theme.scrollBarPressed : theme.scrollBarNotPressed
    }
}
