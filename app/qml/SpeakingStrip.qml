import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Controls.Material 2.3

// The name of every channel in a compact strip over the bottom of the
// picture; the channels speaking now are lit, so that the listener knows
// which microphone is talking. Names wrap onto a further row where the area
// is narrow.
Rectangle {
    id: root

    // The Mixer of the Player.
    property var mixer: null

    implicitHeight: names.implicitHeight + 8
    color: "#B0202020"
    radius: 3

    Flow {
        id: names
        objectName: "speakingNames"
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4

        Repeater {
            model: root.mixer ? root.mixer.model : []

            delegate: Rectangle {
                readonly property bool speaking: modelData.speaking
                objectName: "speaker" + index
                height: nameLabel.implicitHeight + 4
                width: Math.min(nameLabel.implicitWidth + 12, 160)
                radius: 3
                color: speaking ? "#4CAF50" : "transparent"
                border.color: speaking ? "#4CAF50" : "#777"
                border.width: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.name + (speaking ? " (mówi)" : "")

                Label {
                    id: nameLabel
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 148)
                    text: modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: parent.speaking
                    color: parent.speaking ? "white" : "#BBB"
                }
            }
        }
    }
}
