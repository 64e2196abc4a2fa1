import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

WindowTestCase {
    name: "Transport"

    function fileItemsEnabled() {
        return ["openTranscriptItem", "openAnnotationsItem", "printItem"].map(function (name) {
            return findChild(named("fileMenu"), name).enabled
        })
    }

    function test_fileActionsWaitForARecording() {
        createWindow()
        var lowerRow = findChild(named("annotationPanel"), "fileButtons")
        compare(fileItemsEnabled(), [false, false, false])
        verify(findChild(named("fileMenu"), "openRecordingItem").enabled)
        verify(!lowerRow.enabled)
        verify(!findChild(named("annotationPanel"), "createAnnotationsButton").enabled)

        play("speex-courtroom-13ch.ogg")
        compare(fileItemsEnabled(), [true, true, true])
        verify(lowerRow.enabled)
    }

    function test_playPauseFollowsTheEngine() {
        createWindow()
        var button = named("playPauseButton")
        // Nothing open: the engine refuses to play and the button stays as it was.
        mouseClick(button)
        wait(200)
        compare(player.playbackState, Veradin.Player.STATE_CLOSED)
        compare(button.iconName, "play_arrow")
        compare(button.toolTipText, "Wznów nagranie")

        play("speex-courtroom-13ch-10min.ogg")
        compare(button.iconName, "pause")
        compare(button.toolTipText, "Pauza")
        mouseClick(button)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        compare(button.iconName, "play_arrow")
        mouseClick(button)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        compare(button.iconName, "pause")
    }

    // What a user's pick does to the box: it selects, then reports activated.
    function pickSpeed(box, index) {
        box.currentIndex = index
        box.activated(index)
    }

    function test_speedBoxFollowsTheEngine() {
        createWindow()
        var box = named("speedBox")
        compare(box.displayText, "x1")
        verify(!box.enabled)

        play("speex-courtroom-13ch-10min.ogg")
        verify(box.enabled)
        pickSpeed(box, 2)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_DOUBLE)
        compare(box.displayText, "x2")
        // A speed reported without a pick moves the box as well.
        player.setSpeed(Veradin.Player.SPEED_HALF)
        tryCompare(box, "displayText", "x0.5")
        pickSpeed(box, 1)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_NORMAL)
        compare(box.displayText, "x1")

        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        verify(!box.enabled)
    }

    function test_masterVolumeAndMuteReachTheEngine() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var volume = named("masterVolume")
        var mute = findChild(volume, "muteButton")
        volume.value = 0.5
        compare(support.masterVolume(), 0.5)
        mouseClick(mute)
        compare(volume.value, 0)
        compare(support.masterVolume(), 0)
        compare(mute.iconName, "volume_off")
        compare(mute.toolTipText, "Włącz dźwięk")
        mouseClick(mute)
        compare(support.masterVolume(), 0.5)
        compare(mute.iconName, "volume_up")
        compare(mute.toolTipText, "Wycisz")
    }

    function test_mixerRowsReachTheEngine() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var dialog = named("mixerDialog")
        mouseClick(findChild(named("transportBar"), "mixerButton"))
        tryCompare(dialog, "opened", true)
        var list = findChild(dialog, "channelList")
        tryCompare(list, "count", 13)
        waitForRendering(list)

        var row = list.itemAtIndex(2)
        var control = findChild(row, "channelVolume")
        var slider = control.children[0]
        mouseClick(slider, slider.width / 4, slider.height / 2)
        var picked = control.value
        verify(picked > 0.1 && picked < 0.4, "slider at " + picked)
        fuzzyCompare(support.channelVolume(2), picked, 0.001)
        compare(support.channelVolume(1), 1)

        var mute = findChild(control, "muteButton")
        mouseClick(mute)
        compare(support.channelVolume(2), 0)
        mouseClick(mute)
        fuzzyCompare(support.channelVolume(2), picked, 0.001)

        // A click on a second channel's mute button touches only that channel.
        mouseClick(findChild(findChild(list.itemAtIndex(5), "channelVolume"), "muteButton"))
        compare(support.channelVolume(5), 0)
        fuzzyCompare(support.channelVolume(2), picked, 0.001)
    }
}
