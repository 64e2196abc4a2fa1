import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The picture as the display shows it, read back by the index the generator
// draws into every picture: run once on the OpenGL scene graph and once on
// the software scene graph, the window's two video paths.
WindowTestCase {
    name: "Picture"

    function picture() {
        return findChild(window, "videoOutput")
    }

    function shownIndex(rect) {
        return support.screenPictureIndex(picture(), rect || picture().contentRect)
    }

    function test_theScreenShowsThePlayedPicture() {
        createWindow()
        tryVerify(function () {
            return picture() !== null
        })
        // The item that suits the scene graph (VideoOutput, which has a fill
        // mode, draws nothing under the software one).
        var software = support.sceneGraph(window.contentItem) === "software"
        compare(picture().fillMode === undefined, software, String(picture()))

        support.watchPictures(player)
        play("seek-theora-vorbis-30s.ogg")
        // Pictures in order: each read shows a later one. The dark
        // background before the first picture reads as 0.
        var seen = [0]
        for (var i = 0; i < 5; ++i) {
            tryVerify(function () {
                return shownIndex() > seen[seen.length - 1]
            }, 5000, "pictures shown: " + seen)
            seen.push(shownIndex())
        }

        // Paused, the picture stays, and it is the last one the engine gave.
        wait(1000)
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED, 5000)
        tryVerify(function () {
            return shownIndex() === support.lastPictureIndex()
        }, 5000, "shown " + shownIndex() + ", given " + support.lastPictureIndex())
        var paused = shownIndex()
        wait(300)
        compare(shownIndex(), paused)

        // Stopped, the picture goes: the dark background shows no set bit.
        var place = picture().contentRect
        player.stop()
        tryVerify(function () {
            return shownIndex(place) <= 0
        }, 5000)
    }
}
