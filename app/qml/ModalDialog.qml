import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Controls.Material 2.3

// A modal pop-up centred in the window's overlay. Tab stays inside it and Esc
// closes it (the dialog may make Esc its cancel button). Enter presses the
// button chosen with the keyboard, else the default button; so does
// Ctrl+Enter, which also works in a multi-line text field, where Enter starts
// a new line.
Dialog {
    id: dialog

    // The button Enter presses; none when null.
    property Item defaultButton: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    // No shadow: Material draws it with a shader effect, which the software
    // scene graph does not run, and the dialog's whole background would
    // vanish with it.
    Material.elevation: 0

    // Holds the focus when no control has it, so that Enter reaches the
    // handler before a control is chosen with Tab.
    contentItem: FocusScope {
        focus: true
        Keys.onReturnPressed: dialog.pressDefault(event)
        Keys.onEnterPressed: dialog.pressDefault(event)
    }

    // The button inside `item` that holds the keyboard focus, or null.
    function focusedButton(item) {
        if (item.activeFocus && item.visualFocus === true && typeof item.clicked === "function")
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = focusedButton(item.children[i])
            if (found !== null)
                return found
        }
        return null
    }

    function pressDefault(event) {
        var button = focusedButton(contentItem) || defaultButton
        if (button !== null && button.visible && button.enabled)
            button.clicked()
        else
            event.accepted = false
    }
}
