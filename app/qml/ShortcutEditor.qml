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

            Label {
                Layout.fillWidth: true
                text: modelData.text
                elide: Text.ElideRight
            }

            Button {
                objectName: "key_" + modelData.id
                Layout.preferredWidth: 150
                flat: true
                readonly property bool waiting: root.capturing === modelData.id
                text: waiting ? "Naciśnij klawisz…" : modelData.keys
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
