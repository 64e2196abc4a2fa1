import QtQuick 2.10

// The A-B loop on the position slider: a band from its start to its end, or
// a mark at its start while the end is not set.
Item {
    id: root

    property var slider: null
    property real loopStart: -1
    property real loopEnd: -1

    function xOf(time) {
        var span = slider.to - slider.from
        var groove = slider.availableWidth - slider.handle.width
        return slider.leftPadding + slider.handle.width / 2
                + (span > 0 ? (time - slider.from) / span * groove : 0)
    }

    anchors.fill: parent
    visible: loopStart >= 0

    Rectangle {
        objectName: "loopBand"
        x: root.xOf(root.loopStart) - (root.loopEnd >= 0 ? 0 : 1)
        width: root.loopEnd >= 0 ? Math.max(2, root.xOf(root.loopEnd) - root.xOf(root.loopStart)) : 3
        anchors.verticalCenter: parent.verticalCenter
        height: root.slider.height * 0.6
        radius: 2
        color: "#80FFA500"
        border.color: "orange"
    }
}
