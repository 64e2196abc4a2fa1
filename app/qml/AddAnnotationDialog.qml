import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// Accepting emits accepted(); the window then adds the note at timestamp.
// A new note starts empty: the text goes once the note is added
// (clearDraft), while text typed and cancelled, or refused, waits for the
// next opening.
ModalDialog {
    id: root

    function clearDraft() {
        area.text = ""
    }

    property alias text: area.text
    property int fileIndex: -1
    // The playback position when the dialog opened, in ms.
    property double timestamp: -1
    property string timestampString
    property bool hidden: false

    padding: 25
    defaultButton: acceptButton
    onOpened: area.focusText()

    ColumnLayout {
        spacing: 20

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Dodanie adnotacji dla czasu " + root.timestampString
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

        Label {
            objectName: "hiddenWarning"
            Layout.alignment: Qt.AlignHCenter
            visible: root.hidden
            text: "Uwaga: dodajesz adnotację do ukrytego pliku!"
        }
    }
}
