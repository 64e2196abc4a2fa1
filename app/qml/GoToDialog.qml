import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// Go to a typed time: hh:mm:ss, mm:ss or seconds, with a fraction. Enter
// jumps there (a paused recording stays paused); a time that is not one, or
// lies outside the recording, is said under the field and the dialog stays.
ModalDialog {
    id: root

    property var player: null
    readonly property alias field: field
    readonly property alias problem: problem

    padding: 25
    defaultButton: goButton
    onAboutToShow: {
        field.text = root.player.playbackPositionString
        problem.text = ""
    }
    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }

    function go() {
        problem.text = root.player.goTo(field.text)
        if (problem.text === "")
            root.close()
    }

    ColumnLayout {
        spacing: 15

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Przejdź do czasu"
            font.bold: true
        }

        TextField {
            id: field
            objectName: "goToField"
            Layout.fillWidth: true
            Layout.minimumWidth: 260
            placeholderText: "gg:mm:ss, mm:ss lub sekundy"
            Accessible.name: "Czas, do którego przejść"
            inputMethodHints: Qt.ImhPreferNumbers
            onTextEdited: problem.text = ""
            Keys.onReturnPressed: root.go()
            Keys.onEnterPressed: root.go()
        }

        Label {
            id: problem
            objectName: "goToProblem"
            Layout.fillWidth: true
            Layout.maximumWidth: 400
            visible: text !== ""
            wrapMode: Text.Wrap
            color: "#FF8A80"
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            Button {
                id: goButton
                objectName: "goButton"
                text: "Przejdź"
                onClicked: root.go()
            }

            Button {
                objectName: "cancelButton"
                text: "Anuluj"
                onClicked: root.close()
            }
        }
    }
}
