import QtQuick 2.12
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// The transport bar. What it shows follows the Player's reports, not the clicks.
ColumnLayout {
    id: root

    property var player: null
    readonly property alias positionSlider: positionSlider
    readonly property alias sliderMarks: sliderMarks
    readonly property alias speedBox: speedBox
    readonly property alias playPauseButton: playPauseButton
    readonly property alias volume: volume
    readonly property bool playing: player.playbackState === Veradin.Player.STATE_PLAYING
    readonly property bool recordingOpen: player.playbackState !== Veradin.Player.STATE_CLOSED

    signal openRecordingRequested
    signal mixerRequested

    spacing: 3

    RowLayout {
        Layout.fillWidth: true

        Slider {
            id: positionSlider
            objectName: "positionSlider"

            // The value under the user's finger while the slider is held.
            property real heldValue: 0
            // The pointer over the groove, in its pixels.
            readonly property real pointerX: sliderHover.point.position.x - sliderMarks.grooveStart
            // How near a mark the pointer must be to show or jump to it.
            readonly property real markReach: 4

            Layout.fillWidth: true
            padding: 0
            hoverEnabled: true
            Accessible.name: "Pozycja odtwarzania"
            Accessible.description: "Przesuń, aby przeskoczyć w nagraniu"
            from: root.player.playbackStart
            to: root.player.playbackDuration
            // A press sets the value where it lands, a drag moves it.
            onValueChanged: {
                if (pressed)
                    heldValue = value
            }
            // Let go on a mark (a click on it), the handle goes to its entry's
            // own time; elsewhere to where it is let go.
            onPressedChanged: {
                if (pressed) {
                    heldValue = value
                    return
                }
                var markTime = sliderMarks.marks.timeNear(position * sliderMarks.grooveWidth, markReach)
                root.player.moveTo(markTime >= 0 ? markTime : Math.round(heldValue))
            }
            enabled: root.recordingOpen

            // The A-B loop: its stretch over the groove, or its start alone.
            LoopMarks {
                objectName: "loopMarks"
                slider: positionSlider
                loopStart: root.player.loopStart
                loopEnd: root.player.loopEnd
            }

            // Every listed note and statement, in its file's colour.
            SliderMarks {
                id: sliderMarks
                objectName: "sliderMarks"
                slider: positionSlider
                source: root.player.annotations.annotationsModel
            }

            HoverHandler {
                id: sliderHover
            }

            // The player's updates wait while the handle is held.
            Binding {
                target: positionSlider
                property: "value"
                value: root.player.playbackPosition
                when: !positionSlider.pressed
            }

            // The time under the pointer, or the entry of the mark under it;
            // while the handle is dragged, where it would land.
            ToolTip {
                objectName: "sliderToolTip"
                parent: positionSlider
                // Above the groove, out of the way of a press, shown at once.
                x: Math.max(0, Math.min(positionSlider.width - implicitWidth, (positionSlider.pressed
                    ? positionSlider.handle.x + positionSlider.handle.width / 2
                    : sliderMarks.grooveStart + positionSlider.pointerX) - implicitWidth / 2))
                y: -implicitHeight - 4
                closePolicy: Popup.NoAutoClose
                visible: positionSlider.hovered
                text: positionSlider.pressed
                      ? root.player.msToTimeString(Math.round(positionSlider.heldValue))
                      : sliderMarks.marks.toolTipAt(positionSlider.pointerX, positionSlider.markReach)
            }
        }

        Label {
            objectName: "timeLabel"
            text: root.player.playbackPositionString + "/" + root.player.playbackEndString
        }
    }

    RowLayout {
        Layout.fillWidth: true

        SimpleFrame {
            IconButton {
                objectName: "openRecordingButton"
                iconName: "file_video"
                text: "Otwórz nagranie"
                toolTipText: "Otwórz plik z nagraniem"
                onClicked: root.openRecordingRequested()
            }
        }

        Item {
            Layout.fillWidth: true
        }

        SimpleFrame {
            RowLayout {
                IconButton {
                    objectName: "rewindButton"
                    enabled: root.recordingOpen
                    iconName: "fast_rewind"
                    toolTipText: "Przewiń w tył"
                    onClicked: root.player.rewind()
                }

                IconButton {
                    objectName: "stopButton"
                    enabled: root.recordingOpen
                    iconName: "stop"
                    toolTipText: "Zatrzymaj nagranie"
                    onClicked: root.player.stop()
                }

                IconButton {
                    id: playPauseButton
                    objectName: "playPauseButton"
                    enabled: root.recordingOpen
                    iconName: root.playing ? "pause" : "play_arrow"
                    toolTipText: root.playing ? "Pauza" : "Wznów nagranie"
                    onClicked: root.playing ? root.player.pause() : root.player.play()
                }

                IconButton {
                    objectName: "forwardButton"
                    enabled: root.recordingOpen
                    iconName: "fast_forward"
                    toolTipText: "Przewiń do przodu"
                    onClicked: root.player.ffw()
                }

                ComboBox {
                    id: speedBox
                    objectName: "speedBox"
                    // Room for the widest entry at any font size.
                    Layout.preferredWidth: Math.max(85, implicitWidth - speedMetrics.advanceWidth(displayText)
                                                    + speedMetrics.advanceWidth("x0.5"))
                    hoverEnabled: true
                    Accessible.name: "Szybkość odtwarzania"
                    Accessible.description: "Wybierz szybkość odtwarzania"
                    model: ["x0.5", "x1", "x2"]
                    currentIndex: root.player.playbackSpeed
                    // Chosen while paused, the speed applies when playing resumes.
                    enabled: root.recordingOpen
                    // A click leaves the keys to the window: Space must pause,
                    // not open the list again.
                    focusPolicy: Qt.TabFocus
                    // Space is the window's play/pause, never this list's.
                    Keys.onPressed: event.accepted = event.key === Qt.Key_Space
                    Keys.onReleased: event.accepted = event.key === Qt.Key_Space
                    onActivated: {
                        root.player.setSpeed(index)
                        // Show the speed the engine reports, not the pick.
                        currentIndex = Qt.binding(function () {
                            return root.player.playbackSpeed
                        })
                    }

                    FontMetrics {
                        id: speedMetrics
                        font: speedBox.font
                    }

                    ToolTip {
                        objectName: "speedToolTip"
                        parent: speedBox
                        y: speedBox.height + 10
                        delay: 400
                        text: "Wybierz szybkość odtwarzania"
                        visible: speedBox.hovered
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        SimpleFrame {
            RowLayout {
                VolumeControl {
                    id: volume
                    objectName: "masterVolume"
                    onPositionChanged: root.player.setMasterVolume(position)
                }

                IconButton {
                    objectName: "mixerButton"
                    enabled: root.recordingOpen
                    iconName: "tune"
                    toolTipText: "Otwórz mikser głośności"
                    onClicked: root.mixerRequested()
                }
            }
        }
    }
}
