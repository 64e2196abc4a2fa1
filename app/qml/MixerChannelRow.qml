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
    implicitHeight: row.implicitHeight + 10

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        spacing: 50

        // The code sits close beside the name, not a column apart.
        RowLayout {
            spacing: 10

            Label {
                Layout.maximumWidth: 200
                text: root.element ? root.element.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }

            Label {
                objectName: "channelCode"
                Layout.maximumWidth: 80
                text: root.element ? root.element.code : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                opacity: 0.7
            }
        }

        Item {
            Layout.fillWidth: true
        }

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
