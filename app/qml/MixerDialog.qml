import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

ModalDialog {
    id: root

    // The Mixer of the Player.
    property var mixer: null

    padding: 25
    defaultButton: closeButton
    width: Math.min(implicitWidth, parent.width - 10)
    height: parent.height - 10

    onClosed: channels.positionViewAtBeginning()

    ColumnLayout {
        anchors.fill: parent
        spacing: 20

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Głośność kanałów"
        }

        PlainListView {
            id: channels
            objectName: "channelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Wide enough for the solo buttons beside the volume controls.
            Layout.preferredWidth: 780
            Layout.preferredHeight: 400
            Layout.minimumWidth: 500
            Layout.minimumHeight: 100
            model: root.mixer ? root.mixer.model : []

            delegate: MixerChannelRow {
                width: ListView.view.width
                element: modelData
                mixer: root.mixer
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            Button {
                id: closeButton
                objectName: "closeButton"
                text: "Zamknij"
                onClicked: root.close()
            }

            Button {
                objectName: "allChannelsButton"
                text: "Wszystkie kanały"
                Accessible.name: text
                Accessible.description: "Przywróć pełną głośność wszystkich kanałów"
                onClicked: root.mixer.restoreAll()
            }
        }
    }
}
