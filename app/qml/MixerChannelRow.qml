import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// One channel of the mixer: its name and code, a volume control writing the
// channel's value and a solo button.
Rectangle {
    id: root

    // The MixerElement shown.
    property var element
    property var mixer: null
    readonly property bool solo: root.mixer !== null && root.element
                                 && root.mixer.soloIndex === root.element.index

    color: "transparent"
    border.color: "black"
    border.width: 1
    implicitHeight: Math.max(name.implicitHeight, controls.implicitHeight) + 10

    // The code sits close beside the name, not a column apart. The names take
    // what the controls leave, so every row's controls stand in one column
    // and a name too long for the rest is elided.
    Label {
        id: name
        objectName: "channelName"
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, 200, controls.x - x - code.anchors.leftMargin
                                                        - code.width - 30))
        text: root.element ? root.element.name : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    Label {
        id: code
        objectName: "channelCode"
        anchors.left: name.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, 80)
        text: root.element ? root.element.code : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        opacity: 0.7
    }

    RowLayout {
        id: controls
        anchors.right: parent.right
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        spacing: 50

        LevelMeter {
            objectName: "channelMeter"
            element: root.element
        }

        VolumeControl {
            id: volume
            objectName: "channelVolume"
            spacing: 50
            // A channel silenced by another's solo keeps its volume, dimmed.
            opacity: root.element && root.element.silenced ? 0.4 : 1.0
            onPositionChanged: root.element.value = position
        }

        // "Wszystkie kanały" sets the value from outside.
        Connections {
            target: root.element
            function onValueChanged() {
                if (volume.value !== root.element.value)
                    volume.value = root.element.value
            }
        }

        Button {
            id: soloButton
            objectName: "soloButton"
            text: "Solo"
            checkable: true
            highlighted: root.solo
            checked: root.solo
            hoverEnabled: true
            Accessible.name: text
            Accessible.description: "Słuchaj tylko tego kanału"

            // Beside the button, inside its own row: above it, it hid the row before.
            ToolTip {
                x: -width - 10
                y: (soloButton.height - height) / 2
                delay: 400
                text: soloButton.Accessible.description
                visible: soloButton.hovered || soloButton.visualFocus
            }
            onClicked: {
                root.mixer.toggleSolo(root.element.index)
                checked = Qt.binding(function () {
                    return root.solo
                })
            }
        }
    }
}
