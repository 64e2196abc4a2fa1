import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// One entry of the annotation list; a hidden entry takes no space.
Item {
    id: root

    // The Annotation shown and its index in the list.
    property var entry
    property int entryIndex: -1
    property var player: null
    property var editDialog: null
    // Found by the panel's search; current: the match gone to.
    property bool matched: false
    property bool current: false
    // A property of the entry; the fallback once the manager has deleted the
    // entry and before the list drops this row.
    function field(name, fallback) {
        return root.entry ? root.entry[name] : fallback
    }
    // A row whose button is reached with Tab scrolls into view.
    function reveal(focused) {
        if (focused)
            ListView.view.positionViewAtIndex(entryIndex, ListView.Contain)
    }

    implicitHeight: field("hidden", true) ? 0 : content.implicitHeight + 6
    clip: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        color: root.field("color", "transparent")
        border.color: root.matched ? "#FFC107" : "black"
        border.width: root.current ? 4 : root.matched ? 2 : 1
    }

    // A search match is marked by a bar at its left edge as well.
    Rectangle {
        objectName: "matchMark"
        visible: root.matched
        width: 6
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.margins: 1
        color: "#FFC107"
    }

    RowLayout {
        id: content
        // Keeps a hidden entry's buttons out of the Tab order.
        visible: !root.field("hidden", true)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: root.matched ? 10 : 5
        anchors.rightMargin: 5
        spacing: 10

        Column {
            Layout.alignment: Qt.AlignVCenter

            Label {
                text: root.field("timeString", "").substring(0, 8)
                elide: Text.ElideRight
            }

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.field("protocol", false)
                text: "(protokół)"
            }
        }

        Label {
            objectName: "entryText"
            Layout.fillWidth: true
            text: root.field("text", "")
            wrapMode: Text.Wrap
            // Only a transcript entry's text is markup (speaker line, phrases);
            // a note is shown exactly as written.
            textFormat: root.field("type", 0) === Veradin.Annotation.TYPE_TRANSCRIPT ? Text.StyledText
                                                                               : Text.PlainText
        }

        IconButton {
            objectName: "editButton"
            size: 30
            iconName: "edit"
            toolTipText: "Edytuj"
            visible: root.field("custom", false)
            onActiveFocusChanged: root.reveal(activeFocus)
            onClicked: {
                root.editDialog.text = root.entry.text
                editLink.target = root.editDialog
                root.editDialog.open()
            }
        }

        IconButton {
            objectName: "jumpButton"
            size: 30
            iconName: "play_arrow"
            toolTipText: "Przeskocz od momentu"
            onActiveFocusChanged: root.reveal(activeFocus)
            onClicked: root.player.seek(root.entry.timeValue)
        }
    }

    // Joins this row to the edit dialog while the dialog is open for it.
    Connections {
        id: editLink
        target: null
        ignoreUnknownSignals: true

        function onAccepted() {
            root.entry.text = root.editDialog.text
        }
        function onRemoved() {
            root.player.removeAnnotation(root.entryIndex)
        }
        function onClosed() {
            editLink.target = null
        }
    }
}
