import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The transcriptionist's keys: replay, the A-B loop, going to a typed time,
// the next and previous entry, pausing while a note is typed, and keys of
// the user's own from the settings.
WindowTestCase {
    name: "Keys"

    function settle() {
        wait(150)
    }

    // The settings' key button of an action, scrolled into the list's view.
    function keyButton(id) {
        var index = named("shortcutKeys").actions.map(function (action) { return action.id }).indexOf(id)
        var list = named("shortcutList")
        list.positionViewAtIndex(index, ListView.Contain)
        waitForRendering(list)
        var button = findChild(list, "key_" + id)
        verify(button !== null, "the shortcut list has no key_" + id)
        return button
    }

    function test_replayLoopGoToAndEntries() {
        createWindow()
        var notes = writeNotes("wpisy.xml", [{ time: "PT30S", text: "trzydzieści" },
                                             { time: "PT45S", text: "czterdzieści pięć" },
                                             { time: "PT1M", text: "minuta" }])
        play("speex-courtroom-13ch-10min.ogg")
        player.openAnnotationFile(fileUrl(notes))
        tryCompare(player.annotations.annotationsModel, "count", 3)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)

        // Ctrl+G: a bad time is said and nothing moves; a good one moves,
        // paused stays paused.
        var dialog = named("goToDialog")
        typeKey(Qt.Key_G, Qt.ControlModifier)
        tryCompare(dialog, "opened", true)
        var field = named("goToField")
        tryCompare(field, "activeFocus", true)
        compare(field.text, player.playbackPositionString)
        var before = player.playbackPosition
        typeKey(Qt.Key_A, Qt.ControlModifier)
        ;[Qt.Key_1, Qt.Key_Colon, Qt.Key_7, Qt.Key_5].forEach(function (key) { typeKey(key) })
        typeKey(Qt.Key_Return)
        compare(named("goToProblem").text, "Nieprawidłowy czas: wpisz gg:mm:ss, mm:ss lub sekundy")
        verify(dialog.visible)
        compare(player.playbackPosition, before)
        field.text = "99:00:00"
        typeKey(Qt.Key_Return)
        compare(named("goToProblem").text, "Poza nagraniem (00:00:00–00:10:00)")
        field.text = "0:50,5"
        typeKey(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        compare(player.playbackPosition, 50500)
        settle()
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)

        // Ctrl+Up and Ctrl+Down: the listed entries around the position.
        typeKey(Qt.Key_Down, Qt.ControlModifier)
        tryCompare(player, "playbackPosition", 60000)
        typeKey(Qt.Key_Up, Qt.ControlModifier)
        tryCompare(player, "playbackPosition", 45000)
        typeKey(Qt.Key_Up, Qt.ControlModifier)
        tryCompare(player, "playbackPosition", 30000)
        typeKey(Qt.Key_Up, Qt.ControlModifier)
        settle()
        compare(player.playbackPosition, 30000, "nothing listed before the first entry")
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)

        // R: five seconds back, playing.
        typeKey(Qt.Key_R)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        verify(player.playbackPosition >= 25000 && player.playbackPosition < 26000, player.playbackPosition)

        // L, L: a loop from 25 s to wherever the second L fell, on the slider.
        var marks = named("loopMarks")
        verify(!marks.visible)
        typeKey(Qt.Key_L)
        tryCompare(marks, "visible", true)
        var start = player.loopStart
        tryVerify(function () { return player.playbackPosition > start + 1200 }, 5000)
        typeKey(Qt.Key_L)
        tryVerify(function () { return player.loopEnd > start })
        var band = findChild(marks, "loopBand")
        verify(band.width > 1, "the loop is a band on the slider")
        var end = player.loopEnd
        for (var round = 0; round < 2; ++round) {
            tryVerify(function () { return player.playbackPosition < start + 500 }, 5000)
            tryVerify(function () { return player.playbackPosition > end - 600 }, 5000)
        }
        typeKey(Qt.Key_L)
        tryCompare(marks, "visible", false)
        compare(player.loopEnd, -1)
        tryVerify(function () { return player.playbackPosition > end + 1000 }, 5000)
    }

    function test_pauseWhileTypingResumesWithTheBackstep() {
        createWindow()
        var settings = named("settingsDialog")
        settings.open()
        tryCompare(settings, "opened", true)
        var box = named("pauseWhileTypingBox")
        verify(!box.checked, "off by default")
        mouseClick(box)
        settings.resumeBackstep = 2
        mouseClick(findChild(settings, "acceptButton"))
        tryCompare(settings, "visible", false)

        play("speex-courtroom-13ch-10min.ogg")
        player.createAnnotationFile(fileUrl(support.tempPath("pisanie.xml")))
        tryCompare(named("customFileBox"), "count", 1)
        player.moveTo(20000)
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(named("addDialog"), "opened", true)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        var paused = player.playbackPosition
        typeKey(Qt.Key_Escape)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        verify(player.playbackPosition >= paused - 2100 && player.playbackPosition < paused - 1500,
               paused + " then " + player.playbackPosition)

        // Paused before: it stays paused after the dialog.
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(named("addDialog"), "opened", true)
        typeKey(Qt.Key_A)
        typeKey(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(named("addDialog"), "visible", false)
        settle()
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)

        settings.pauseWhileTyping = false
        settings.resumeBackstep = 0
    }

    // The settings' shortcut editor: a clicked key waits for the new one; a
    // key of another action is refused; the new key works at once and is
    // listed under F1; the defaults come back.
    function test_ownKeysFromTheSettings() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        var settings = named("settingsDialog")
        settings.open()
        tryCompare(settings, "opened", true)
        var replayKey = keyButton("replay")
        compare(replayKey.text, "R")
        mouseClick(replayKey)
        compare(replayKey.text, "Naciśnij klawisz…")
        typeKey(Qt.Key_G, Qt.ControlModifier)
        compare(named("shortcutProblem").text, "Klawisz Ctrl+G jest już przypisany: Przejdź do czasu")
        compare(replayKey.text, "R")
        mouseClick(replayKey)
        typeKey(Qt.Key_F9)
        compare(keyButton("replay").text, "F9")
        compare(named("shortcutProblem").text, "")
        // Esc while waiting keeps the key and the dialog.
        mouseClick(keyButton("playPause"))
        typeKey(Qt.Key_Escape)
        verify(settings.visible)
        compare(keyButton("playPause").text, "Spacja")
        mouseClick(findChild(settings, "acceptButton"))
        tryCompare(settings, "visible", false)

        player.moveTo(20000)
        typeKey(Qt.Key_R)
        settle()
        compare(player.playbackState, Veradin.Player.STATE_PAUSED, "R is free now")
        typeKey(Qt.Key_F9)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        typeKey(Qt.Key_F1)
        var help = named("shortcutsDialog")
        tryCompare(help, "opened", true)
        verify(help.shortcuts.some(function (entry) {
            return entry.keys === "F9" && entry.text === "Powtórz ostatnie sekundy"
        }))
        typeKey(Qt.Key_Escape)
        tryCompare(help, "visible", false)

        // Cancelling puts the keys back; the defaults button restores them.
        settings.open()
        tryCompare(settings, "opened", true)
        mouseClick(named("defaultKeysButton"))
        compare(keyButton("replay").text, "R")
        mouseClick(findChild(settings, "cancelButton"))
        tryCompare(settings, "visible", false)
        compare(named("shortcutKeys").sequence("replay"), "F9")
        settings.open()
        tryCompare(settings, "opened", true)
        mouseClick(named("defaultKeysButton"))
        mouseClick(findChild(settings, "acceptButton"))
        tryCompare(settings, "visible", false)
        compare(named("shortcutKeys").sequence("replay"), "R")
    }
}
