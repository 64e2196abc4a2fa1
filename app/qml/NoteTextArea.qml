import QtQuick 2.10
import QtQuick.Controls 2.3

// The scrollable text area of the add and edit dialogs.
ScrollView {
    property alias text: area.text

    function focusText() {
        area.forceActiveFocus()
    }

    implicitWidth: 450
    implicitHeight: 300
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOn
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    TextArea {
        id: area
        objectName: "noteTextArea"
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignJustify
        color: "white"
        selectByMouse: true
        textFormat: TextEdit.PlainText
        Accessible.name: "Treść adnotacji"
        // Tab moves on to the dialog's buttons instead of typing a tab.
        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    }
}
