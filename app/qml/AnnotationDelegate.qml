import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// One row of the annotation list; a hidden entry takes no space.
Item {
    id: root

    // The row's roles in the list model and its index.
    property var entry
    property int entryIndex: -1
    property var player: null
    property var editDialog: null
    // Found by the panel's search; current: the match gone to.
    readonly property bool matched: root.entry.matched
    readonly property bool current: root.entry.current
    // A row whose button is reached with Tab scrolls into view.
    function reveal(focused) {
        if (focused)
            ListView.view.positionViewAtIndex(entryIndex, ListView.Contain)
    }
    // Tab walks the list's items in the order they were made; a row made
    // for an entry inserted or moved above others takes its place by index,
    // before the next row or else after the previous one (whichever of the
    // rows learns its new index first).
    function takeItsPlace() {
        if (!parent)
            return
        var next = null
        var previous = null
        var siblings = parent.children
        for (var i = 0; i < siblings.length; ++i) {
            var other = siblings[i]
            if (other === root || other.entryIndex === undefined)
                continue
            if (other.entryIndex > root.entryIndex && (next === null || other.entryIndex < next.entryIndex))
                next = other
            else if (other.entryIndex < root.entryIndex
                     && (previous === null || other.entryIndex > previous.entryIndex))
                previous = other
        }
        if (next !== null)
            Veradin.StackingOrder.placeBefore(root, next)
        else if (previous !== null)
            Veradin.StackingOrder.placeAfter(root, previous)
    }
    onParentChanged: takeItsPlace()
    onEntryIndexChanged: takeItsPlace()

    // The frame: thicker for a search match and the match gone to.
    readonly property int frameWidth: root.current ? 4 : root.matched ? 2 : 1
    // The content keeps clear of the frame, so that no frame covers a letter
    // (the accents of capitals: "Ś", "Ż").
    readonly property int inset: 3 + frameWidth
    // A note longer than this many lines is shown collapsed until expanded.
    readonly property int collapsedLines: 4
    readonly property bool collapsible: root.entry.type === Veradin.Annotation.TYPE_ANNOTATION

    implicitHeight: root.entry.hidden ? 0 : content.implicitHeight + 2 * inset
    clip: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        color: root.entry.color
        border.color: root.matched ? "#FFC107" : "black"
        border.width: root.frameWidth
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
        visible: !root.entry.hidden
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: root.inset
        anchors.leftMargin: root.matched ? 10 : 5
        anchors.rightMargin: Math.max(5, root.inset + 1)
        spacing: 10

        // The time and the buttons stay at the top of a tall row.
        Column {
            Layout.alignment: Qt.AlignTop

            Label {
                text: root.entry.clockString
                elide: Text.ElideRight
            }

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.entry.protocol
                text: "(protokół)"
            }

            // The file's time of the note cannot be read: it stands at the start.
            Label {
                objectName: "unreadableTimeMark"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.entry.timeUnreadable
                text: "(czas nieczytelny)"
                color: "#B00020"

                ToolTip.visible: unreadableTimeHover.containsMouse
                ToolTip.text: "Czasu zapisanego w pliku nie da się odczytać; adnotacja stoi na początku nagrania."

                MouseArea {
                    id: unreadableTimeHover
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
            }
        }

        Label {
            id: entryText
            objectName: "entryText"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: root.entry.text
            wrapMode: Text.Wrap
            maximumLineCount: root.collapsible && !root.entry.expanded ? root.collapsedLines : 1000000
            elide: Text.ElideRight
            // Only a transcript entry's text is markup (speaker line, phrases);
            // a note is shown exactly as written.
            textFormat: root.entry.type === Veradin.Annotation.TYPE_TRANSCRIPT ? Text.StyledText
                                                                                : Text.PlainText
        }

        IconButton {
            objectName: "expandButton"
            Layout.alignment: Qt.AlignTop
            size: 30
            iconName: root.entry.expanded ? "expand_less" : "expand_more"
            toolTipText: root.entry.expanded ? "Zwiń adnotację" : "Pokaż całą adnotację"
            visible: root.collapsible && (entryText.truncated || root.entry.expanded)
            onActiveFocusChanged: root.reveal(activeFocus)
            onClicked: root.ListView.view.model.setExpanded(root.entryIndex, !root.entry.expanded)
        }

        IconButton {
            objectName: "editButton"
            Layout.alignment: Qt.AlignTop
            size: 30
            iconName: "edit"
            toolTipText: "Edytuj"
            visible: root.entry.custom
            onActiveFocusChanged: root.reveal(activeFocus)
            onClicked: root.editDialog.edit({ "row": root.entryIndex, "fileName": root.entry.fileName,
                                                "timeValue": root.entry.timeValue, "text": root.entry.text },
                                              root.entry.text)
        }

        IconButton {
            objectName: "jumpButton"
            Layout.alignment: Qt.AlignTop
            size: 30
            iconName: "play_arrow"
            toolTipText: "Przeskocz od momentu"
            onActiveFocusChanged: root.reveal(activeFocus)
            onClicked: root.player.seek(root.entry.timeValue)
        }
    }
}
