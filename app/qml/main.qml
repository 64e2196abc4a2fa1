import QtQuick 2.10
import QtQuick.Controls 2.3
import QtMultimedia 5.5
import Veradin 1.0 as Veradin

ApplicationWindow {
    id: mainWindow
    visible: true
    width: 1000
    height: 700
    title: "Veradin Player"

    Veradin.Player {
        id: player
        phraseMaxLength: phraseMaxLengthVar
    }

    Rectangle {
        id: videoArea
        anchors.fill: parent
        color: "transparent"

        Image {
            anchors.centerIn: parent
            source: "qrc:/icons/veradin-player.png"
            visible: player.playbackState !== Veradin.Player.STATE_PLAYING
        }

        VideoOutput {
            anchors.fill: parent
            anchors.margins: 3
            source: player.videoSource
        }
    }

    Component.onCompleted: {
        var args = Qt.application.arguments
        for (var i = 1; i < args.length; ++i) {
            if (args[i].charAt(0) !== "-") {
                player.openFile(args[i])
                player.play()
                break
            }
        }
    }
}
