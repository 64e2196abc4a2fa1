import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// Accepting emits accepted(); confirmed removal emits removed() and closes.
ModalDialog {
    id: root

    property alias text: area.text
    // The note being edited as it was when the dialog opened: its row,
    // fileName, timeValue and text.
    property var note: null

    function edit(entry, text) {
        root.note = entry
        area.text = text
        root.open()
    }
    readonly property alias confirmation: confirmation

    signal removed

    padding: 25
    defaultButton: acceptButton
    onOpened: area.focusText()

    ColumnLayout {
        spacing: 20

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Edycja adnotacji"
            font.bold: true
        }

        NoteTextArea {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            Button {
                objectName: "removeButton"
                text: "Usuń adnotacje"
                onClicked: confirmation.open()
            }

            Button {
                id: acceptButton
                objectName: "acceptButton"
                text: "Akceptuj"
                onClicked: root.accept()
            }

            Button {
                objectName: "cancelButton"
                text: "Anuluj"
                onClicked: root.close()
            }
        }
    }

    ModalDialog {
        id: confirmation

        title: "Czy na pewno chcesz usunąć adnotacje?"
        defaultButton: confirmRemoveButton

        RowLayout {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Button {
                id: confirmRemoveButton
                objectName: "confirmRemoveButton"
                text: "Usuń"
                onClicked: {
                    root.removed()
                    confirmation.close()
                    root.close()
                }
            }

            Button {
                objectName: "confirmCancelButton"
                text: "Anuluj"
                onClicked: confirmation.close()
            }
        }
    }
}
