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
        verify(box.enabled)
    }

    // Items a transcriptionist met: a speed picked with the mouse leaves
    // Space to play and pause; jumps by key and slider keep a paused
    // recording paused; the speed is chosen while paused (box and keys) and
    // applies on resume; a click on an entry's jump button plays.
    function test_pausedStaysPausedAndSpaceStaysPlayPause() {
        createWindow()
        var notes = writeNotes("skoki.xml", [{ time: "PT20S", text: "dwadzieścia" }])
        play("speex-courtroom-13ch-10min.ogg")
        var box = named("speedBox")
        mouseClick(box)
        tryCompare(box.popup, "opened", true)
        var item = box.popup.contentItem.itemAtIndex(2)
        mouseClick(item)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_DOUBLE)
        tryCompare(box.popup, "visible", false)
        verify(!box.activeFocus, "a click leaves no focus in the speed box")
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        verify(!box.popup.visible)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        verify(!box.popup.visible)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        compare(player.playbackSpeed, Veradin.Player.SPEED_DOUBLE)

        // Keys, buttons and the slider: paused, at the new place.
        var at = player.playbackPosition
        var steps = [[Qt.Key_Right, Qt.NoModifier, 10000], [Qt.Key_Left, Qt.NoModifier, -10000],
                     [Qt.Key_Right, Qt.ShiftModifier, 2000], [Qt.Key_Left, Qt.ShiftModifier, -2000]]
        steps.forEach(function (step) {
            typeKey(step[0], step[1])
            tryCompare(player, "playbackPosition", at + step[2])
            wait(150)
            compare(player.playbackState, Veradin.Player.STATE_PAUSED, "after key " + step[0])
            at = player.playbackPosition
        })
        mouseClick(named("forwardButton"))
        tryCompare(player, "playbackPosition", at + 10000)
        var slider = named("positionSlider")
        // As a hand goes to the slider: the speed box's tooltip, shown over
        // the slider where the window's edge leaves no room below it, closes.
        mouseMove(slider, slider.width / 2, slider.height / 2)
        tryCompare(findChild(box, "speedToolTip"), "visible", false)
        mouseClick(slider, slider.width / 2, slider.height / 2)
        tryVerify(function () { return Math.abs(player.playbackPosition - 300000) < 5000 },
                  5000, "at " + player.playbackPosition)
        wait(150)
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)

        // The speed while paused: keys and box; it plays at it on resume.
        typeKey(Qt.Key_1)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_HALF)
        compare(box.displayText, "x0.5")
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)
        typeKey(Qt.Key_2)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_NORMAL)
        pickSpeed(box, 2)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_DOUBLE)
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        compare(player.playbackSpeed, Veradin.Player.SPEED_DOUBLE)

        // An entry's jump button plays from the entry.
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        player.openAnnotationFile(fileUrl(notes))
        tryCompare(player.annotations.annotationsModel, "count", 1)
        waitForRendering(annotationList())
        mouseClick(findChild(annotationList(), "jumpButton"))
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        verify(player.playbackPosition >= 20000 && player.playbackPosition < 22000, player.playbackPosition)
    }

    // No recording: the transport's controls and the mixer wait for one, and
    // the title is the program's; with one, the title names it and Ctrl+N
    // without a note file offers to create or open one.
    function test_withoutARecordingTheControlsWait() {
        createWindow()
        compare(window.title, "Veradin Player")
        ;["rewindButton", "stopButton", "playPauseButton", "forwardButton", "speedBox",
          "mixerButton", "positionSlider"].forEach(function (name) {
            verify(!named(name).enabled, name)
        })
        verify(named("openRecordingButton").enabled)
        typeKey(Qt.Key_N, Qt.ControlModifier)
        wait(200)
        verify(!named("noNotesFileDialog").visible)

        play("speex-courtroom-13ch.ogg")
        compare(window.title, "speex-courtroom-13ch.ogg — Veradin Player")
        ;["rewindButton", "stopButton", "playPauseButton", "forwardButton", "speedBox",
          "mixerButton", "positionSlider"].forEach(function (name) {
            verify(named(name).enabled, name)
        })
        var offer = named("noNotesFileDialog")
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(offer, "opened", true)
        verify(!named("addDialog").visible)
        var createDialog = named("createAnnotationsDialog")
        mouseClick(findChild(offer, "createButton"))
        tryCompare(offer, "visible", false)
        tryCompare(createDialog, "visible", true)
        createDialog.close()
        tryCompare(createDialog, "visible", false)

        // A recording that fails to open leaves the window without a name.
        player.openFile(support.writeFile("zepsute.ogg", "nie nagranie"))
        tryCompare(window, "title", "Veradin Player")
    }

    // Qt's own texts in its standard dialogs are Polish, from Qt's translations.
    function test_qtsOwnTextsArePolish() {
        compare(qsTranslate("QPlatformTheme", "Cancel"), "Anuluj")
        compare(qsTranslate("QFileDialog", "File &name:"), "Nazwa &pliku:")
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
