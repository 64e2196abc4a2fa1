import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// One channel of the mixer: its name and a volume control writing the channel's value.
Rectangle {
    id: root

    // The MixerElement shown.
    property var element

    color: "transparent"
    border.color: "black"
    border.width: 1
    implicitHeight: row.implicitHeight + 10

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        spacing: 50

        Label {
            Layout.maximumWidth: 200
            text: root.element ? root.element.name : ""
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
        }

        VolumeControl {
            objectName: "channelVolume"
            spacing: 50
            onPositionChanged: root.element.value = position
        }
    }
}
