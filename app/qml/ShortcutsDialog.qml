import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// The keyboard shortcuts: keys and what they do.
ModalDialog {
    id: root

    // Entries {keys, text}.
    property var shortcuts: []

    padding: 25
    defaultButton: closeButton

    ColumnLayout {
        spacing: 20

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Skróty klawiszowe"
            font.bold: true
        }

        // Scrolls when the window is too low for the whole table.
        Flickable {
            id: table
            objectName: "shortcutTableView"
            Layout.preferredWidth: grid.implicitWidth
            Layout.preferredHeight: Math.min(grid.implicitHeight,
                                             root.parent ? root.parent.height - 200 : grid.implicitHeight)
            contentWidth: grid.implicitWidth
            contentHeight: grid.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThinScrollBar {}

            GridLayout {
                id: grid
                objectName: "shortcutTable"
                columns: 2
                columnSpacing: 30

                Repeater {
                    model: root.shortcuts

                    Label {
                        Layout.row: index
                        Layout.column: 0
                        text: modelData.keys
                        font.bold: true
                    }
                }

                Repeater {
                    model: root.shortcuts

                    Label {
                        Layout.row: index
                        Layout.column: 1
                        text: modelData.text
                    }
                }
            }
        }

        Button {
            id: closeButton
            objectName: "closeButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Zamknij"
            onClicked: root.close()
        }
    }
}
