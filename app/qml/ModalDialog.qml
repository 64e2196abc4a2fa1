import QtQuick 2.10
import QtQuick.Controls 2.3

// A modal pop-up centred in the window's overlay.
Dialog {
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
}
