import QtQuick 2.10
import Veradin 1.0 as Veradin

// Files dropped on the window open as their menu items would; annotation and
// transcript files need an open recording.
DropArea {
    id: root

    property var player: null

    // False when the file was not opened.
    function openDroppedFile(url) {
        var kind = fileKinds.kindOf(url)
        if (kind === Veradin.FileKinds.KIND_RECORDING) {
            player.openAndPlay(url)
            return true
        }
        if (player.playbackState === Veradin.Player.STATE_CLOSED)
            return false
        if (kind === Veradin.FileKinds.KIND_ANNOTATIONS) {
            player.openAnnotationFile(url)
            return true
        }
        if (kind === Veradin.FileKinds.KIND_TRANSCRIPT) {
            player.openTranscriptFile(url)
            return true
        }
        return false
    }

    onDropped: {
        if (drop.hasUrls && openDroppedFile(drop.urls[0]))
            drop.accept(Qt.CopyAction)
    }

    Veradin.FileKinds {
        id: fileKinds
    }
}
