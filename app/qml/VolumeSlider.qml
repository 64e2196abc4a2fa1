import QtQuick 2.10
import QtQuick.Controls 2.3
import QtGraphicalEffects 1.0

// A 0 to 1 volume slider, covered in red while it stands at exactly 0.
Item {
    id: root

    property alias value: slider.value
    readonly property alias position: slider.position
    readonly property alias pressed: slider.pressed

    implicitWidth: slider.implicitWidth
    implicitHeight: slider.implicitHeight

    Slider {
        id: slider
        anchors.fill: parent
        from: 0
        to: 1
        value: 1
        stepSize: 0.05
        wheelEnabled: true
        padding: 0
        Accessible.name: "Głośność"
    }

    ColorOverlay {
        anchors.fill: slider
        source: slider
        color: "red"
        visible: slider.position === 0
    }
}
