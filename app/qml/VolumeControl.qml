import QtQuick 2.10
import QtQuick.Layouts 1.3

// A volume slider with a mute button that brings back the last volume above 0.
RowLayout {
    id: root

    readonly property alias position: slider.position
    property alias value: slider.value
    property int sliderWidth: 150
    // The volume the mute button restores: the last one above 0, full at first.
    property real lastValue: 1.0

    function toggleMute() {
        slider.value = slider.value > 0 ? 0 : root.lastValue
    }

    VolumeSlider {
        id: slider
        Layout.preferredWidth: root.sliderWidth
        onPositionChanged: {
            if (position > 0)
                root.lastValue = position
        }
    }

    IconButton {
        id: muteButton
        objectName: "muteButton"
        size: 40
        iconName: slider.value > 0 ? "volume_up" : "volume_off"
        toolTipText: slider.value > 0 ? "Wycisz" : "Włącz dźwięk"
        onClicked: root.toggleMute()
    }
}
