import QtQuick 2.10
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// The video area: the program icon while nothing plays, and the picture of
// the player's video source. The picture item suits the scene graph the
// window runs on (chosen at start-up): under the software scene graph
// VideoPicture, which repaints only the picture; under OpenGL Qt
// Multimedia's VideoOutput, which converts on the GPU. Only the chosen one
// is loaded, so the software path never loads Qt Multimedia's QML.
Rectangle {
    id: area

    property var player

    Layout.minimumWidth: programIcon.implicitWidth + 6
    Layout.minimumHeight: programIcon.implicitHeight + 6

    Image {
        id: programIcon
        anchors.centerIn: parent
        source: "qrc:/icons/veradin-player.png"
        visible: area.player.playbackState !== Veradin.Player.STATE_PLAYING
    }

    Loader {
        anchors.fill: parent
        anchors.margins: 3
        source: {
            switch (GraphicsInfo.api) {
            case GraphicsInfo.Software:
                return "SoftwarePicture.qml"
            case GraphicsInfo.Unknown:
                return ""
            default:
                return "OpenGlPicture.qml"
            }
        }
        onLoaded: item.source = Qt.binding(function () {
            return area.player.videoSource
        })
    }
}
