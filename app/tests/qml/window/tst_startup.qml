import QtQuick 2.10
import QtQuick.Window 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

WindowTestCase {
    name: "Startup"

    function test_commandLine_data() {
        return [
            { tag: "option then recording opens and plays",
              args: ["veradin-player-gui", "-x", "speex-courtroom-13ch-10min.ogg"], plays: true },
            { tag: "first recording wins over the rest",
              args: ["veradin-player-gui", "speex-courtroom-13ch-10min.ogg", "missing.ogg"], plays: true },
            { tag: "a sole option opens nothing",
              args: ["veradin-player-gui", "-x"], plays: false }
        ]
    }

    function test_commandLine(data) {
        var args = data.args.map(function (arg) {
            return arg.charAt(0) === "-" || arg === "veradin-player-gui" ? arg : support.fixture(arg)
        })
        createWindow(args)
        if (data.plays) {
            tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING, 10000)
            compare(player.playbackEndString, "00:10:00")
            verify(!named("failureDialog").visible)
        } else {
            wait(200)
            compare(player.playbackState, Veradin.Player.STATE_CLOSED)
            compare(player.playbackEndString, "00:00:00")
        }
    }

    function test_windowIsCentredOnALargeScreen() {
        createWindow()
        compare(window.visibility, Window.Windowed)
        compare(window.width, 1000)
        compare(window.height, 700)
        compare(window.title, "Veradin Player")
        compare(window.x, (Screen.width - 1000) / 2)
    }

    function test_closeRequestAsksFirst() {
        createWindow()
        window.close()
        tryCompare(named("quitDialog"), "opened", true)
        verify(window.visible)
        mouseClick(findChild(named("quitDialog"), "cancelButton"))
        tryCompare(named("quitDialog"), "visible", false)
        verify(window.visible)
    }
}
