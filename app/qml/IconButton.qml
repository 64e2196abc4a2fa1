import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Controls.Material 2.3

// A button with a white glyph and, when it has a text, a label beside it.
Button {
    id: control

    // Glyph name: the resource "qrc:/img/ic_<iconName>_white_48px.svg".
    property string iconName
    property string toolTipText
    property int size: 40
    // Whether the text is cut for want of room, and what the tooltip says then.
    readonly property bool textElided: label.truncated
    readonly property alias shownToolTip: tip.text

    hoverEnabled: true
    Accessible.name: text !== "" ? text : toolTipText
    Accessible.description: toolTipText
    // No drop shadow: drawn again with every video picture, it cost a third
    // of the window's rendering under software OpenGL.
    Material.elevation: 0
    implicitHeight: size
    implicitWidth: Math.max(size, contentItem.implicitWidth + leftPadding + rightPadding)
    topInset: 0
    bottomInset: 0
    padding: text === "" ? 0 : 8
    // Enter presses the button chosen with Tab; Space plays and pauses.
    Keys.onReturnPressed: pressByKey(event)
    Keys.onEnterPressed: pressByKey(event)

    function pressByKey(event) {
        if (visualFocus)
            clicked()
        else
            event.accepted = false
    }

    contentItem: Item {
        // The whole text's width, whatever room the label is given.
        implicitWidth: glyph.implicitWidth + (control.text !== "" ? content.spacing + label.implicitWidth : 0)
        implicitHeight: content.implicitHeight

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 5

            Image {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/img/ic_" + control.iconName + "_white_48px.svg"
                sourceSize: Qt.size(24, 24)
                fillMode: Image.PreserveAspectFit
                opacity: control.enabled ? 1.0 : 0.6
            }

            // Elided when the button is given less than its width; the
            // tooltip then shows the whole text.
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text !== ""
                width: Math.min(implicitWidth, Math.max(0, control.availableWidth - glyph.width - content.spacing))
                text: control.text
                font: control.font
                elide: Text.ElideRight
                opacity: control.enabled ? 1.0 : 0.6
            }
        }
    }

    ToolTip {
        id: tip
        parent: control
        y: control.height + 10
        delay: 400
        text: label.truncated ? control.text + "\n" + control.toolTipText : control.toolTipText
        visible: (control.hovered || control.visualFocus) && text !== ""
    }
}
