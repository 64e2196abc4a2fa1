import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The clerk's working loop: keys, resuming a step back, search, solo, recent
// and dropped files, following the transcript.
WindowTestCase {
    name: "Workflow"

    function initTestCase() {
        createWindow()
        named("settingsDialog").resumeBackstep = 0
        destroyWindow()
    }

    function menuTexts(menu) {
        var texts = []
        for (var i = 0; i < menu.count; ++i)
            texts.push(menu.itemAt(i).text)
        return texts
    }

    function waitPaused() {
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
    }

    function test_defaultsKeepTheMenusAndDialogs() {
        createWindow()
        compare(menuTexts(named("fileMenu")), ["Otwórz nagranie", "Otwórz transkrypcję", "Otwórz adnotacje",
                                             "Drukuj adnotacje", "Eksportuj fragment",
                                             "Eksportuj adnotacje do CSV", "Wyjście", "Ostatnie nagrania"])
        compare(menuTexts(named("helpMenu")), ["O programie", "Skróty klawiszowe"])
        compare(named("settingsDialog").resumeBackstep, 0)
        compare(player.resumeBackstep, 0)
        // The specified rows come first in the settings grid, the backstep after them.
        var boxes = ["timeDeltaBox", "fontSizeBox", "resumeBackstepBox"].map(function (name) {
            return findChild(named("settingsDialog"), name)
        })
        named("settingsDialog").open()
        tryCompare(named("settingsDialog"), "opened", true)
        verify(boxes[0].y < boxes[1].y && boxes[1].y < boxes[2].y)
        named("settingsDialog").canceled()
        named("mixerDialog").open()
        tryCompare(named("mixerDialog"), "opened", true)
        var close = findChild(named("mixerDialog"), "closeButton")
        verify(close.x < findChild(named("mixerDialog"), "allChannelsButton").x)
    }

    function test_resumeGoesBackTheSetSeconds_data() {
        return [{ tag: "default 0: where it paused", backstep: 0 }, { tag: "3 s back", backstep: 3 }]
    }

    function test_resumeGoesBackTheSetSeconds(data) {
        createWindow()
        var dialog = named("settingsDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        var box = findChild(dialog, "resumeBackstepBox")
        box.value = data.backstep
        box.valueModified()
        mouseClick(findChild(dialog, "acceptButton"))
        compare(player.resumeBackstep, data.backstep)

        play("speex-courtroom-13ch-10min.ogg")
        player.seek(60000)
        tryVerify(function () { return player.playbackPosition >= 60500 })
        player.pause()
        waitPaused()
        var paused = player.playbackPosition
        player.play()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        player.refreshPlaybackPosition()
        var expected = paused - data.backstep * 1000
        verify(player.playbackPosition >= expected - 600 && player.playbackPosition < expected + 1500,
               "paused at " + paused + ", resumed at " + player.playbackPosition)
    }

    function test_backstepPersistsAndDefaultsToZero() {
        createWindow()
        named("settingsDialog").resumeBackstep = 7
        destroyWindow()
        createWindow()
        compare(player.resumeBackstep, 7)
        named("settingsDialog").open()
        mouseClick(findChild(named("settingsDialog"), "defaultsButton"))
        mouseClick(findChild(named("settingsDialog"), "acceptButton"))
        compare(player.resumeBackstep, 0)
    }

    function test_keysDriveThePlayer() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        player.seek(60000)
        tryVerify(function () { return player.playbackPosition >= 60000 })
        var at = player.playbackPosition
        typeKey(Qt.Key_Right)
        tryVerify(function () { return player.playbackPosition >= at + 9500 }, 5000)
        at = player.playbackPosition
        typeKey(Qt.Key_Left, Qt.ShiftModifier)
        tryVerify(function () { return player.playbackPosition <= at - 1000 }, 5000)
        verify(player.playbackPosition >= at - 2500, player.playbackPosition)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)

        typeKey(Qt.Key_3)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_DOUBLE)
        typeKey(Qt.Key_1)
        tryCompare(player, "playbackSpeed", Veradin.Player.SPEED_HALF)
        typeKey(Qt.Key_M)
        compare(named("masterVolume").value, 0)
        typeKey(Qt.Key_M)
        compare(named("masterVolume").value, 1)

        // Typed into the search field, the same keys are text.
        typeKey(Qt.Key_F, Qt.ControlModifier)
        verify(named("searchField").activeFocus)
        typeKey(Qt.Key_Space)
        typeKey(Qt.Key_M)
        typeKey(Qt.Key_O, Qt.ControlModifier)
        compare(named("searchField").text, " m")
        compare(player.playbackState, Veradin.Player.STATE_PLAYING)
        compare(named("masterVolume").value, 1)
    }

    function test_rewindKeyStopsAtTheBeginning() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        player.seek(5000)
        tryVerify(function () { return player.playbackPosition >= 5000 })
        typeKey(Qt.Key_Left)
        // From the beginning, playing on (not a target below it).
        tryVerify(function () { return player.playbackPosition < 1500 })
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
    }

    function test_f1ListsTheShortcutsAndEscCloses() {
        createWindow()
        typeKey(Qt.Key_F1)
        var dialog = named("shortcutsDialog")
        tryCompare(dialog, "opened", true)
        var texts = dialog.shortcuts.map(function (entry) { return entry.keys })
        var listed = ["Spacja", "←", "Shift+→", "Ctrl+O", "Ctrl+N", "Ctrl+F", "Ctrl+P", "1", "M", "Esc", "F1"]
        listed.forEach(function (keys) { verify(texts.indexOf(keys) !== -1, keys) })
        // Keys wait while a dialog is open.
        typeKey(Qt.Key_M)
        compare(named("masterVolume").value, 1)
        typeKey(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)

        // Esc in the settings dialog is its cancel button.
        named("settingsDialog").open()
        tryCompare(named("settingsDialog"), "opened", true)
        named("settingsDialog").fontSize = 14
        typeKey(Qt.Key_Escape)
        tryCompare(named("settingsDialog"), "visible", false)
        compare(named("settingsDialog").fontSize, 10)
    }

    function test_ctrlNOpensTheAddDialogForTheChosenFile() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        // Without a note file, Ctrl+N offers to create or open one.
        var offer = named("noNotesFileDialog")
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(offer, "opened", true)
        verify(!named("addDialog").visible)
        typeKey(Qt.Key_Escape)
        tryCompare(offer, "visible", false)
        player.createAnnotationFile(fileUrl(support.tempPath("nowe.xml")))
        tryCompare(named("customFileBox"), "count", 1)
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(named("addDialog"), "opened", true)
        compare(named("addDialog").fileIndex, 0)
    }

    function test_searchMarksCountsAndJumps() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        player.openAnnotationFile(fileUrl(writeNotes("szukaj.xml", [
            { time: "PT10S", text: "Sąd ogłasza przerwę" },
            { time: "PT20S", text: "świadek" },
            { time: "PT30S", text: "SAD <b>pieczęć</b>" }])))
        tryCompare(player.annotations.annotationsModel, "count", 3)
        typeKey(Qt.Key_F, Qt.ControlModifier)
        var keys = [Qt.Key_S, Qt.Key_A, Qt.Key_D]
        keys.forEach(function (key) { typeKey(key) })
        compare(named("searchField").text, "sad")
        compare(named("annotationPanel").search.matches, [0, 2])
        var count = findChild(named("annotationPanel"), "searchCount")
        compare(count.text, "0 z 2")
        var list = annotationList()
        verify(list.itemAtIndex(0).matched)
        verify(!list.itemAtIndex(1).matched)
        verify(findChild(list.itemAtIndex(2), "matchMark").visible)

        typeKey(Qt.Key_Return)
        compare(count.text, "1 z 2")
        verify(list.itemAtIndex(0).current)
        typeKey(Qt.Key_Return)
        tryVerify(function () { return Math.abs(player.playbackPosition - 10000) < 1500 })
        typeKey(Qt.Key_Return, Qt.ShiftModifier)
        compare(count.text, "2 z 2")
        verify(list.itemAtIndex(2).current)
    }

    function test_soloSilencesTheOthersAndAllChannelsRestores() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var dialog = named("mixerDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        var list = findChild(dialog, "channelList")
        tryCompare(list, "count", 13)
        waitForRendering(list)
        var mixer = player.mixer
        verify(findChild(list.itemAtIndex(0), "channelCode") !== null)

        var volume1 = findChild(list.itemAtIndex(1), "channelVolume")
        volume1.value = 0.5
        mouseClick(findChild(list.itemAtIndex(2), "soloButton"))
        compare(mixer.soloIndex, mixer.model[2].index)
        verify(findChild(list.itemAtIndex(2), "soloButton").checked)
        verify(mixer.model[1].silenced)
        verify(!mixer.model[2].silenced)
        compare(volume1.value, 0.5)

        // The same button again ends the solo; the others keep their volumes.
        mouseClick(findChild(list.itemAtIndex(2), "soloButton"))
        compare(mixer.soloIndex, -1)
        verify(!mixer.model[1].silenced)
        fuzzyCompare(support.channelVolume(1), 0.5, 0.001)

        mouseClick(findChild(list.itemAtIndex(4), "soloButton"))
        mouseClick(findChild(dialog, "allChannelsButton"))
        compare(mixer.soloIndex, -1)
        compare(volume1.value, 1)
        compare(support.channelVolume(1), 1)
        verify(!findChild(list.itemAtIndex(4), "soloButton").checked)
    }

    function test_recentRecordingsReopenAndDropMissing() {
        createWindow()
        var recent = named("recentRecordings")
        var path = support.fixture("speex-courtroom-13ch.ogg")
        play("speex-courtroom-13ch.ogg")
        compare(recent.files[0], path)
        player.stop()
        recent.add(support.tempPath("zniknęło.ogg"))
        named("menuRow").openRecent(1)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)

        var missing = recent.files.indexOf(support.tempPath("zniknęło.ogg"))
        verify(missing !== -1)
        named("menuRow").openRecent(missing)
        tryCompare(named("failureDialog"), "opened", true)
        verify(named("failureDialog").text.indexOf("zniknęło.ogg") !== -1, named("failureDialog").text)
        verify(recent.files.indexOf(support.tempPath("zniknęło.ogg")) === -1)
        verify(named("recentMenu").enabled)
    }

    function test_droppedFilesOpenAsTheirMenuItems() {
        createWindow()
        var notes = fileUrl(writeNotes("upuszczone.xml", [{ time: "PT5S", text: "upuszczona" }]))
        // Annotation files wait for a recording.
        verify(!named("dropArea").openDroppedFile(notes))
        verify(named("dropArea").openDroppedFile(fileUrl(support.fixture("speex-courtroom-13ch.ogg"))))
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        verify(named("dropArea").openDroppedFile(notes))
        tryCompare(player.annotations.annotationsModel, "count", 1)
        verify(!named("dropArea").openDroppedFile(fileUrl(support.writeFile("inne.txt", "tekst"))))
        verify(findChild(window, "dropArea") !== null)
    }

    function test_recordingFiltersKeepTheirFirst() {
        createWindow()
        var filters = named("recordingDialog").nameFilters
        compare(filters[0], "Pliki nagrań (*.ogg *.oga *.asr)")
        compare(filters.slice(1), ["Matroska i WebM (*.mka *.mkv *.webm)", "Wszystkie pliki (*)"])
    }

    function test_listFollowsTheTranscriptUntilScrolledByHand() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        // Speakers take turns, so that every statement is an entry of its own.
        var xml = '<?xml version="1.0" encoding="utf-8"?>\n<Rozprawa>'
        for (var i = 0; i < 60; ++i)
            xml += '<Transcript Time="PT' + (i * 5) + 'S"><Role>' + (i % 2 ? "Sędzia" : "Świadek") + '</Role><Phrase Time="PT' + (i * 5)
                   + 'S">Wypowiedź ' + i + '</Phrase><Phrase Time="PT' + (i * 5 + 4) + 'S">koniec</Phrase></Transcript>'
        player.openTranscriptFile(fileUrl(support.writeFile("dluga.xml", xml + '</Rozprawa>\n')))
        var list = annotationList()
        tryVerify(function () { return list.count >= 60 })
        player.seek(200000)
        // Statement 40 (200 s) comes into view.
        tryVerify(function () {
            var row = list.itemAtIndex(40)
            return row !== null && row.y >= list.contentY && row.y + row.height <= list.contentY + list.height
        }, 5000)
        verify(!findChild(named("annotationPanel"), "followButton").visible)

        // A flick by hand stops following; "Bieżące" brings it back.
        mouseDrag(list, list.width / 2, list.height / 2, 0, list.height / 3)
        tryCompare(named("annotationPanel"), "following", false)
        var button = findChild(named("annotationPanel"), "followButton")
        verify(button.visible)
        tryCompare(list, "moving", false)
        var yAfterDrag = list.contentY
        player.seek(260000)
        tryVerify(function () { return player.playbackPosition >= 260500 }, 5000)
        compare(list.contentY, yAfterDrag)
        mouseClick(button)
        verify(named("annotationPanel").following)
        tryVerify(function () {
            var row = list.itemAtIndex(52)
            return row !== null && row.y >= list.contentY && row.y + row.height <= list.contentY + list.height
        }, 5000)
    }
}
