import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// Adding notes as a transcriptionist does: the add dialog's text, notes added
// under a time shift, the note files' names, the search frame, long notes and
// the list's place while it follows the transcript. Run under a window
// manager, so that dialogs take and give back the focus as on a desktop.
WindowTestCase {
    name: "Notes"

    function transcriptXml(statements) {
        var xml = '<?xml version="1.0" encoding="utf-8"?>\n<Rozprawa>'
        statements.forEach(function (s) {
            xml += '<Transcript Time="PT' + s.at + 'S"><Role>' + s.role + '</Role><Phrase Time="PT' + s.at
                   + 'S">' + s.text + '</Phrase><Phrase Time="PT' + (s.at + 4) + 'S">koniec</Phrase></Transcript>'
        })
        return xml + '</Rozprawa>\n'
    }

    function model() {
        return player.annotations.annotationsModel
    }

    function indexOfText(text) {
        for (var i = 0; i < model().count; ++i) {
            if (model().get(i).plainText === text)
                return i
        }
        return -1
    }

    // The list's row for `text`, scrolled into view.
    function rowOf(text) {
        var index = indexOfText(text)
        verify(index >= 0, "no entry " + text)
        var list = annotationList()
        list.positionViewAtIndex(index, ListView.Contain)
        waitForRendering(list)
        return list.itemAtIndex(index)
    }

    function pauseAt(ms) {
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        player.moveTo(ms)
        tryCompare(player, "playbackPosition", ms)
    }

    function createNotes(name) {
        var path = support.tempPath(name)
        player.createAnnotationFile(fileUrl(path))
        tryCompare(named("customFileBox"), "count", 1)
        tryCompare(named("customFileBox"), "currentIndex", 0)
        return path
    }

    function openAddDialog() {
        mouseClick(findChild(named("annotationPanel"), "addButton"))
        tryCompare(named("addDialog"), "opened", true)
        return named("addDialog")
    }

    function closeDialog(dialog, buttonName) {
        mouseClick(findChild(dialog, buttonName))
        tryCompare(dialog, "visible", false)
    }

    function test_addDialogStartsEmptyAndKeepsACancelledDraft() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        createNotes("szkic.xml")
        pauseAt(20000)
        var dialog = openAddDialog()
        compare(dialog.text, "")
        // Typed and cancelled: waits for the next opening.
        typeKey(Qt.Key_A)
        typeKey(Qt.Key_B)
        compare(dialog.text, "ab")
        closeDialog(dialog, "cancelButton")
        openAddDialog()
        compare(dialog.text, "ab")
        closeDialog(dialog, "acceptButton")
        compare(indexOfText("ab"), 0)
        // Added: the next note starts empty.
        openAddDialog()
        compare(dialog.text, "")
        // Refused (a note of that file at that second): the text stays.
        dialog.text = "druga"
        closeDialog(dialog, "acceptButton")
        tryCompare(named("failureDialog"), "opened", true)
        // Once the failure is read the dialog opens again by itself.
        closeDialog(named("failureDialog"), "closeButton")
        tryCompare(dialog, "opened", true)
        compare(dialog.text, "druga")
        closeDialog(dialog, "cancelButton")
        // A draft belongs to its hearing.
        play("speex-courtroom-13ch.ogg")
        createNotes("inna.xml")
        openAddDialog()
        compare(dialog.text, "")
    }

    function test_noteAddedUnderATimeShiftStaysWhereItWasAdded() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        player.openTranscriptFile(fileUrl(support.writeFile("transkrypcja.xml",
            transcriptXml([{ at: 10, role: "Sędzia", text: "Otwieram" }]))))
        var path = createNotes("przesuniecie.xml")

        mouseClick(named("settingsMenuButton"))
        var settings = named("settingsDialog")
        tryCompare(settings, "opened", true)
        var shift = findChild(settings, "timeDeltaBox")
        shift.value = 5
        shift.valueModified()
        closeDialog(settings, "acceptButton")
        // The transcript, written against its own clock, moves by the shift.
        compare(model().get(0).clockString, "00:00:15")

        pauseAt(58400)
        var dialog = openAddDialog()
        compare(dialog.timestampString, "00:00:58")
        dialog.text = "w 58 sekundzie"
        closeDialog(dialog, "acceptButton")
        var added = model().get(indexOfText("w 58 sekundzie"))
        compare(added.clockString, "00:00:58")
        compare(added.timeValue, 58000)
        // The file holds the recording's moment, right without the shift too.
        verify(support.readFile(path).indexOf('Time="PT58S"') >= 0, support.readFile(path))

        player.moveTo(0)
        tryCompare(player, "playbackPosition", 0)
        mouseClick(findChild(rowOf("w 58 sekundzie"), "jumpButton"))
        tryVerify(function () { return Math.abs(player.playbackPosition - 58000) < 1000 }, 5000)

        // Without the shift the note stays at 58 s; the transcript goes back.
        player.annotations.timeDelta(0)
        compare(model().get(indexOfText("w 58 sekundzie")).clockString, "00:00:58")
        compare(model().get(0).clockString, "00:00:10")
    }

    function test_noteFilesGetTheirExtension() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var fileDialogs = named("fileDialogs")
        compare(named("openAnnotationsDialog").nameFilters,
                ["Pliki adnotacji (*.xml)", "Wszystkie pliki (*)"])
        compare(named("transcriptDialog").nameFilters,
                ["Pliki transkrypcji (*.xml)", "Wszystkie pliki (*)"])

        // Through the dialog, as typed by the user.
        fileDialogs.createAnnotations()
        tryVerify(function () { return support.openFileDialog().nameFilters !== undefined })
        compare(support.openFileDialog().nameFilters, ["Pliki adnotacji (*.xml)", "Wszystkie pliki (*)"])
        verify(support.acceptFileDialog(support.tempPath("bez-rozszerzenia")))
        tryCompare(named("customFileBox"), "count", 1)
        verify(support.exists(support.tempPath("bez-rozszerzenia.xml")))
        verify(!support.exists(support.tempPath("bez-rozszerzenia")))
        compare(player.annotations.customAnnotationFilesModel[0], support.tempPath("bez-rozszerzenia.xml"))

        // Named by other means, and a name with an extension of its own.
        player.createAnnotationFile(fileUrl(support.tempPath("drugi")))
        player.createAnnotationFile(fileUrl(support.tempPath("trzeci.notatki")))
        tryCompare(named("customFileBox"), "count", 3)
        verify(support.exists(support.tempPath("drugi.xml")))
        verify(support.exists(support.tempPath("trzeci.notatki")))

        // The user was asked about "istniejacy" only: "istniejacy.xml" is
        // not emptied.
        var existing = writeNotes("istniejacy.xml", [{ time: "PT1S", text: "zostaje" }])
        var before = support.readFile(existing)
        player.createAnnotationFile(fileUrl(support.tempPath("istniejacy")))
        tryCompare(named("failureDialog"), "opened", true)
        compare(named("failureDialog").text,
                "Nie udało się stworzyć pliku adnotacji: plik " + existing + " już istnieje")
        compare(support.readFile(existing), before)
        compare(named("customFileBox").count, 3)
    }

    function test_searchFrameLeavesTheAccentsOfCapitalsVisible() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        player.openAnnotationFile(fileUrl(writeNotes("akcenty.xml", [
            { time: "PT5S", text: "Świadek Żaneta Ćwik" }, { time: "PT9S", text: "Łódź" }])))
        tryCompare(model(), "count", 2)
        var field = named("searchField")
        field.forceActiveFocus()
        field.text = "świadek"
        typeKey(Qt.Key_Return)
        var row = rowOf("Świadek Żaneta Ćwik")
        verify(row.current)
        compare(row.frameWidth, 4)
        var label = findChild(row, "entryText")
        var metrics = Qt.createQmlObject('import QtQuick 2.10; FontMetrics {}', row)
        metrics.font = label.font
        var ink = metrics.tightBoundingRect("ŚŻĆ")
        var top = label.mapToItem(row, 0, 0).y + label.baselineOffset + ink.y
        var bottom = label.mapToItem(row, 0, label.height).y
        // Inside the frame (1 pixel in from the row's edge), with room to spare.
        verify(top >= 1 + row.frameWidth + 1, "accents from " + top + ", frame to " + (1 + row.frameWidth))
        verify(bottom <= row.height - 1 - row.frameWidth, "text to " + bottom + " of " + row.height)
        metrics.destroy()
    }

    function test_longNoteIsCollapsedUntilExpanded() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var longText = ""
        while (longText.length < 10000)
            longText += "Świadek zeznaje długo i szczegółowo o przebiegu zdarzenia. "
        player.openAnnotationFile(fileUrl(writeNotes("dluga.xml", [
            { time: "PT2S", text: "krótka" }, { time: "PT5S", text: longText }, { time: "PT9S", text: "po niej" }])))
        tryCompare(model(), "count", 3)
        var list = annotationList()
        var row = rowOf(longText)
        var shortRow = rowOf("krótka")
        // A few lines, with its time and buttons in the list's view.
        verify(row.height < shortRow.height * 5, "collapsed to " + row.height)
        verify(findChild(row, "entryText").truncated)
        var expand = findChild(row, "expandButton")
        verify(expand.visible)
        verify(!findChild(shortRow, "expandButton").visible)
        ;["jumpButton", "editButton", "expandButton"].forEach(function (name) {
            var button = findChild(row, name)
            var y = button.mapToItem(list, 0, 0).y
            verify(button.visible && y >= 0 && y + button.height <= list.height, name)
        })

        mouseClick(expand)
        tryVerify(function () { return row.height > list.height })
        verify(!findChild(row, "entryText").truncated)
        // Expanded, the buttons stay at its top.
        list.positionViewAtIndex(1, ListView.Beginning)
        waitForRendering(list)
        var jump = findChild(row, "jumpButton")
        verify(jump.mapToItem(list, 0, 0).y < 20)
        mouseClick(findChild(row, "expandButton"))
        tryVerify(function () { return row.height < shortRow.height * 5 })
    }

    // While the list follows the transcript, no dialog sends it back to the
    // top: after each, the statement being spoken is still in view.
    Component {
        id: positionSpy
        SignalSpy { signalName: "playbackPositionChanged" }
    }

    function test_listKeepsItsPlaceAfterEveryDialog() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        var statements = []
        for (var i = 0; i < 80; ++i)
            statements.push({ at: i * 5, role: i % 2 ? "Sędzia" : "Świadek", text: "Wypowiedź " + i })
        player.openTranscriptFile(fileUrl(support.writeFile("dluga.xml", transcriptXml(statements))))
        createNotes("moje.xml")
        var list = annotationList()
        tryVerify(function () { return list.count >= 80 })
        player.seek(300000)
        var panel = named("annotationPanel")
        function spokenInView() {
            var row = list.itemAtIndex(list.model.spokenRow)
            return list.model.spokenRow > 40 && row !== null && row.y + row.height > list.contentY
                    && row.y < list.contentY + list.height
        }
        tryVerify(spokenInView, 5000)
        var positions = createTemporaryObject(positionSpy, this, { target: player })

        var dialogs = [
            { open: function () { mouseClick(findChild(panel, "addButton")) }, dialog: "addDialog", close: "cancelButton" },
            { open: function () { mouseClick(findChild(panel, "addButton")) }, dialog: "addDialog", close: "acceptButton" },
            { open: function () { mouseClick(findChild(rowOf("notatka"), "editButton")) }, dialog: "editDialog", close: "cancelButton" },
            { open: function () { mouseClick(findChild(panel, "filterButton")) }, dialog: "filterDialog", close: "backButton" },
            { open: function () { mouseClick(named("settingsMenuButton")) }, dialog: "settingsDialog", close: "acceptButton" },
            { open: function () { mouseClick(named("mixerButton")) }, dialog: "mixerDialog", close: "closeButton" },
            { open: function () {
                mouseClick(named("helpMenuButton"))
                tryCompare(named("helpMenu"), "opened", true)
                mouseClick(named("shortcutsItem"))
            }, dialog: "shortcutsDialog", close: null }
        ]
        dialogs.forEach(function (d) {
            var dialog = named(d.dialog)
            d.open()
            tryCompare(dialog, "opened", true)
            if (d.dialog === "addDialog")
                dialog.text = "notatka"
            // Playback goes on behind the open dialog.
            var shown = positions.count
            tryVerify(function () { return positions.count >= shown + 2 }, 5000)
            if (d.close !== null)
                closeDialog(dialog, d.close)
            else {
                typeKey(Qt.Key_Escape)
                tryCompare(dialog, "visible", false)
            }
            verify(panel.following, d.dialog)
            // A few position reports later the list is still where it was.
            var reports = positions.count
            tryVerify(function () { return positions.count >= reports + 3 }, 5000)
            verify(list.contentY > 0, d.dialog + " sent the list to the top")
            verify(spokenInView(), d.dialog + " left the spoken row " + list.model.spokenRow + " out of view")
        })
    }
}
