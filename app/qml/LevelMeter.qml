import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Controls.Material 2.3

// A channel's level meter: a bar from -60 dBFS (empty) to 0 dBFS (full),
// green while the channel speaks.
Rectangle {
    id: root

    // The MixerElement measured.
    property var element

    implicitWidth: 120
    implicitHeight: 10
    radius: 2
    color: "#333"
    border.color: "#777"
    border.width: 1
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Poziom"

    Rectangle {
        objectName: "meterFill"
        x: 1
        y: 1
        height: parent.height - 2
        width: (parent.width - 2) * (root.element ? root.element.meter : 0)
        radius: 1
        color: root.element && root.element.speaking ? "#4CAF50" : "#999"
    }
}
