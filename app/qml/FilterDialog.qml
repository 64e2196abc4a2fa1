import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import QtQuick.Controls.Material 2.3

// Switches the open files' entries on and off and shows a transcript's details.
ModalDialog {
    id: root

    // The Filter objects of the open files.
    property var fileList: []
    property var annotations: null
    property int selectedIndex: -1
    defaultButton: backButton
    readonly property string detailsText: describe(selectedIndex >= 0 ? fileList[selectedIndex] : null)

    // Details come from the transcript file: escaped so they print as written.
    function escaped(value) {
        return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    function describe(filter) {
        var heading = "<b>Szczegóły transkrypcji:</b><br/>"
        if (!filter)
            return heading + "Nie wybrano transkrypcji"
        var details = filter.details
        if (!details)
            return heading + "Wybrany plik nie jest plikiem transkrypcji w nowym formacie"
        return heading + [
            "Od: " + details.fromText,
            "Do: " + details.toText,
            "Data wniosku: " + details.requestDateText,
            "Data realizacji: " + details.realizationDateText,
            "Typ nagrania: " + escaped(details.recordingType),
            "Typ transkrypcji: " + escaped(details.transcriptionType),
            "Tryb zlecenia transkrypcji: " + escaped(details.transcriptionMode),
            "Jakość: " + escaped(details.quality),
            "Transkrypcja na podstawie: pliku " + escaped(details.source),
            "VNS wniosku: " + escaped(details.requestByVns)
        ].join("<br/>")
    }

    // The file's filter and its entries switch together.
    function toggleVisibility(filter) {
        annotations.setHidden(filter.name, !filter.hidden)
    }

    onFileListChanged: selectedIndex = -1
    Component.onCompleted: selectedIndex = -1

    padding: 20
    width: Math.min(implicitWidth, parent.width - 10)
    height: parent.height - 10

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Wybór widocznych adnotacji"
            font.bold: true
        }

        ScrollView {
            id: view
            Layout.fillWidth: true
            Layout.preferredWidth: 800
            Layout.preferredHeight: 300
            Layout.minimumWidth: 500
            Layout.minimumHeight: 100
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOn
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            clip: true

            ListView {
                id: fileView
                objectName: "fileView"
                model: root.fileList
                boundsBehavior: Flickable.StopAtBounds

                delegate: Item {
                    width: view.width
                    height: row.implicitHeight + 6

                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: "lightsteelblue"
                        visible: index === root.selectedIndex
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.selectedIndex = index === root.selectedIndex ? -1 : index
                    }

                    RowLayout {
                        id: row
                        anchors.fill: parent
                        anchors.leftMargin: 5
                        anchors.rightMargin: 15

                        Label {
                            Layout.preferredWidth: view.width - 200
                            text: modelData.name
                            elide: Text.ElideMiddle
                            // Dark on the light selection colour.
                            color: index === root.selectedIndex ? "black" : Material.foreground
                        }

                        Item {
                            Layout.fillWidth: true
                        }

                        IconButton {
                            objectName: "visibilityButton"
                            text: "Widoczność"
                            iconName: modelData.hidden ? "visibility_off" : "visibility"
                            onClicked: root.toggleVisibility(modelData)
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 100
            Layout.preferredHeight: 225
            color: Qt.darker(root.background.color, 1.5)

            Label {
                objectName: "detailsLabel"
                anchors.fill: parent
                anchors.margins: 5
                textFormat: Text.RichText
                wrapMode: Text.WordWrap
                text: root.detailsText
            }
        }

        Button {
            id: backButton
            objectName: "backButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Powrót"
            onClicked: root.close()
        }
    }
}
