import QtQuick 2.10
import Veradin 1.0 as Veradin

// The listed entries as ticks over the position slider's groove, one per
// pixel column at most (the marks model merges them), each in its file's
// colour.
Item {
    id: root

    property var slider: null
    property alias source: marks.source
    readonly property alias marks: marks
    // Where the groove's time line starts inside the slider, and its length.
    readonly property real grooveStart: slider.leftPadding + slider.handle.width / 2
    readonly property real grooveWidth: Math.max(0, slider.availableWidth - slider.handle.width)

    anchors.fill: parent

    Veradin.AnnotationMarks {
        id: marks
        width: root.grooveWidth
        from: root.slider.from
        to: root.slider.to
    }

    Repeater {
        model: marks

        Rectangle {
            x: root.grooveStart + model.x - width / 2
            width: 3
            anchors.verticalCenter: parent.verticalCenter
            height: root.slider.height * 0.7
            color: model.color
        }
    }
}
