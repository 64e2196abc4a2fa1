import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// Each action's key: a click (or Enter) on the key waits for the new one,
// which another action's key or a navigation key cannot be. Esc while
// waiting keeps the old key.
ColumnLayout {
    id: root

    property var keys: null
    // The action waiting for its new key; empty when none.
    property string capturing: ""
    readonly property alias problem: problem

    function capture(id) {
        problem.text = ""
        capturing = id
    }

    function take(event) {
        if (capturing === "")
            return
        event.accepted = true
        if (event.key === Qt.Key_Escape) {
            capturing = ""
            return
        }
        var sequence = keys.sequenceFor(event.key, event.modifiers)
        if (sequence === "")
            return
        problem.text = keys.assign(capturing, sequence)
        capturing = ""
    }

    spacing: 5

    ListView {
        id: list
        objectName: "shortcutList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 520
        Layout.preferredHeight: 220
        Layout.minimumHeight: 60
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.keys.actions
        ScrollBar.vertical: ThinScrollBar {}

        delegate: RowLayout {
            width: list.width - 10
            spacing: 10

            // A long name at a large font wraps rather than lose words.
            Label {
                Layout.fillWidth: true
                text: modelData.text
                wrapMode: Text.Wrap
            }

            Button {
                id: keyButton
                objectName: "key_" + modelData.id
                // Wide enough for the waiting text at every font size, so
                // that the column does not jump when a key is clicked; the
                // action's name elides first when the row is narrow.
                readonly property real wholeWidth: Math.max(150, Math.ceil(waitingText.advanceWidth)
                                                                 + leftPadding + rightPadding)
                Layout.preferredWidth: wholeWidth
                Layout.minimumWidth: wholeWidth
                flat: true
                readonly property bool waiting: root.capturing === modelData.id
                text: waiting ? waitingText.text : modelData.keys
                highlighted: waiting
                Accessible.name: modelData.text + ": " + modelData.keys
                Accessible.description: "Naciśnij, aby przypisać inny klawisz"
                onClicked: {
                    forceActiveFocus()
                    root.capture(modelData.id)
                }
                // While waiting, every key is the new key, not a shortcut.
                Keys.onShortcutOverride: event.accepted = waiting
                Keys.onPressed: root.take(event)

                TextMetrics {
                    id: waitingText
                    font: keyButton.font
                    text: "Naciśnij klawisz…"
                }
            }
        }
    }

    Label {
        id: problem
        objectName: "shortcutProblem"
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.Wrap
        color: "#FF8A80"
    }
}
