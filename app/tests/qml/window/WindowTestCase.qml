import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// A test case that runs the program's main window, one per test function.
TestCase {
    id: testCase

    property var window: null
    readonly property var player: window ? window.player : null

    // Creates the main window as the program would with these arguments.
    function createWindow(args) {
        var component = Qt.createComponent("qrc:/qml/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null, {
            "commandLine": args || ["veradin-player-gui"]
        })
        verify(window !== null, component.errorString())
        tryVerify(function () {
            return window.visible && window.width > 0
        })
        waitForRendering(window.contentItem)
        return window
    }

    function destroyWindow() {
        if (window) {
            window.destroy()
            window = null
            wait(0)
        }
    }

    // Opens a generated recording and waits until it plays.
    function play(fixtureName) {
        player.openFile(support.fixture(fixtureName))
        player.play()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING, 10000)
    }

    function cleanup() {
        destroyWindow()
    }
}
