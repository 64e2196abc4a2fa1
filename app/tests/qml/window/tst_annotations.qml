import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

WindowTestCase {
    name: "Annotations"

    readonly property string transcriptXml: '<?xml version="1.0" encoding="utf-8"?>\n'
        + '<ArrayOfAnnotation From="PT1H30M" To="PT1,5S" RequestDate="2026-11-02T09:15:00" '
        + 'RealizationDate="2026-11-20T14:30:00" RecordingType="PRO" TranscriptionType="FT" '
        + 'TranscriptionMode="EU" Quality="dobra &lt;b&gt;" TranscriptionSource="sala.ogg" RequestByVns="VNS-1">'
        + '<Transcript Time="PT1S"><Role>Sędzia</Role><Person><Name>Anna</Name><Surname>Żak</Surname></Person>'
        + '<Phrase Time="PT1S">Otwieram rozprawę.</Phrase></Transcript></ArrayOfAnnotation>\n'

    function openNotes(name, entries) {
        var path = writeNotes(name, entries)
        player.openAnnotationFile(fileUrl(path))
        return path
    }

    function entryTexts() {
        var entries = player.annotations.annotationsModel
        var texts = []
        for (var i = 0; i < entries.count; ++i)
            texts.push(entries.get(i).text)
        return texts
    }

    function rowOf(text) {
        var list = annotationList()
        var entries = player.annotations.annotationsModel
        for (var i = 0; i < entries.count; ++i) {
            if (entries.get(i).text === text) {
                list.positionViewAtIndex(i, ListView.Contain)
                waitForRendering(list)
                return list.itemAtIndex(i)
            }
        }
        fail("no entry " + text)
    }

    function test_hiddenEntriesTakeNoSpaceAndComeBack() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        openNotes("a.xml", [{ time: "PT1S", text: "pierwsza" }, { time: "PT3S", text: "trzecia" }])
        openNotes("b.xml", [{ time: "PT2S", text: "druga" }])
        compare(entryTexts(), ["pierwsza", "druga", "trzecia"])
        var list = annotationList()
        waitForRendering(list)
        var heightBefore = list.contentHeight
        verify(rowOf("pierwsza").height > 0)

        var dialog = named("filterDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        var files = findChild(dialog, "fileView")
        var button = findChild(files.itemAtIndex(0), "visibilityButton")
        compare(button.iconName, "visibility")
        mouseClick(button)
        compare(button.iconName, "visibility_off")
        dialog.close()
        tryCompare(rowOf("pierwsza"), "height", 0)
        compare(rowOf("trzecia").height, 0)
        verify(rowOf("druga").height > 0)
        tryVerify(function () { return list.contentHeight < heightBefore })

        dialog.open()
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(files.itemAtIndex(0), "visibilityButton"))
        dialog.close()
        tryVerify(function () { return rowOf("pierwsza").height > 0 })
        verify(rowOf("trzecia").height > 0)
        tryCompare(list, "contentHeight", heightBefore)
    }

    function test_addDialogTakesThePositionWhenItOpens() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        var path = support.tempPath("nowe.xml")
        player.createAnnotationFile(fileUrl(path))
        tryCompare(named("customFileBox"), "count", 1)
        player.seek(65400)
        tryVerify(function () { return player.playbackPosition >= 65400 })

        mouseClick(findChild(named("annotationPanel"), "addButton"))
        var dialog = named("addDialog")
        tryCompare(dialog, "opened", true)
        var opening = dialog.timestamp
        verify(opening >= 65400 && opening < 66000, "opened at " + opening)
        compare(dialog.timestampString, "00:01:05")
        verify(!findChild(dialog, "hiddenWarning").visible)
        tryCompare(findChild(dialog, "noteTextArea"), "activeFocus", true)
        dialog.text = "ab"
        // Accepted a few seconds later, the note keeps the opening time.
        tryVerify(function () { return player.playbackPosition >= 67500 }, 5000)
        mouseClick(findChild(dialog, "acceptButton"))
        tryCompare(dialog, "visible", false)
        compare(entryTexts(), ["ab"])
        compare(player.annotations.annotationsModel.get(0).timeString, "00:01:05.000")
        verify(support.readFile(path).indexOf('Time="PT1M5S"') >= 0)
    }

    function test_addingToAHiddenFileWarns() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var path = openNotes("ukryte.xml", [])
        player.annotations.setHidden(path, true)
        mouseClick(findChild(named("annotationPanel"), "addButton"))
        tryCompare(named("addDialog"), "opened", true)
        verify(findChild(named("addDialog"), "hiddenWarning").visible)
    }

    function test_editAndRemoveThroughTheEditDialog() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var path = openNotes("edycja.xml", [{ time: "PT1S", text: "przed" }, { time: "PT2S", text: "zostaje" }])
        var dialog = named("editDialog")
        mouseClick(findChild(rowOf("przed"), "editButton"))
        tryCompare(dialog, "opened", true)
        compare(dialog.text, "przed")
        dialog.text = "po zmianie ąę"
        mouseClick(findChild(dialog, "acceptButton"))
        tryCompare(dialog, "visible", false)
        compare(entryTexts(), ["po zmianie ąę", "zostaje"])
        verify(support.readFile(path).indexOf("po zmianie ąę") >= 0)

        // Removal asked and cancelled: the edit dialog stays, the note too.
        mouseClick(findChild(rowOf("po zmianie ąę"), "editButton"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog, "removeButton"))
        tryCompare(dialog.confirmation, "opened", true)
        mouseClick(findChild(dialog.confirmation, "confirmCancelButton"))
        tryCompare(dialog.confirmation, "visible", false)
        verify(dialog.visible)
        compare(entryTexts().length, 2)

        // Confirmed: both dialogs close and the note leaves the list and the file.
        mouseClick(findChild(dialog, "removeButton"))
        tryCompare(dialog.confirmation, "opened", true)
        mouseClick(findChild(dialog.confirmation, "confirmRemoveButton"))
        tryCompare(dialog, "visible", false)
        compare(dialog.confirmation.visible, false)
        compare(entryTexts(), ["zostaje"])
        verify(support.readFile(path).indexOf("po zmianie") < 0)

        // The dialog no longer acts on the removed row.
        mouseClick(findChild(rowOf("zostaje"), "editButton"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        compare(entryTexts(), ["zostaje"])
    }

    function test_listKeepsItsPlaceWhenNotesChange() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        var entries = []
        for (var i = 0; i < 300; ++i)
            entries.push({ time: "PT" + (2 * i + 2) + "S", text: "notatka " + (i + 1) })
        openNotes("wiele.xml", entries)
        var list = annotationList()
        tryCompare(list, "count", 300)
        list.positionViewAtIndex(150, ListView.Beginning)
        waitForRendering(list)
        var keptY = list.contentY
        verify(keptY > 0)

        // Removing a note above the view keeps the view where it was.
        var editedIndex = list.indexAt(10, keptY + 10)
        var row = list.itemAtIndex(editedIndex)
        mouseClick(findChild(row, "editButton"))
        tryCompare(named("editDialog"), "opened", true)
        mouseClick(findChild(named("editDialog"), "removeButton"))
        tryCompare(named("editDialog").confirmation, "opened", true)
        mouseClick(findChild(named("editDialog").confirmation, "confirmRemoveButton"))
        tryCompare(list, "count", 299)
        verify(Math.abs(list.contentY - keptY) < 50, "moved from " + keptY + " to " + list.contentY)

        // A note added far below the view is brought into view.
        player.seek(551500)
        tryVerify(function () { return player.playbackPosition >= 551500 })
        player.pause()
        named("noteDialogs").openAdd(0)
        tryCompare(named("addDialog"), "opened", true)
        named("addDialog").text = "nowa"
        mouseClick(findChild(named("addDialog"), "acceptButton"))
        tryCompare(list, "count", 300)
        waitForRendering(list)
        var added = entryTexts().indexOf("nowa")
        verify(added > 250)
        var shown = list.itemAtIndex(added)
        verify(shown !== null)
        verify(shown.y >= list.contentY && shown.y + shown.height <= list.contentY + list.height + 1)
    }

    function test_tabWalksTheRowsInListOrderAfterAnInsertion() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        openNotes("pozniej.xml", [{ time: "PT50S", text: "później" }])
        waitForRendering(annotationList())
        // Made after the row below it, the new row still comes first.
        openNotes("wczesniej.xml", [{ time: "PT1S", text: "wcześniej" }])
        compare(entryTexts(), ["wcześniej", "później"])
        var first = findChild(rowOf("wcześniej"), "editButton")
        var second = findChild(rowOf("później"), "editButton")
        first.forceActiveFocus(Qt.TabFocusReason)
        var jump = first.nextItemInFocusChain(true)
        compare(jump.objectName, "jumpButton")
        compare(jump.nextItemInFocusChain(true), second)
    }

    function test_filterDialogDetails() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        openNotes("notatki.xml", [{ time: "PT1S", text: "n" }])
        player.openTranscriptFile(fileUrl(support.writeFile("transkrypcja.xml", transcriptXml)))
        var dialog = named("filterDialog")
        tryCompare(dialog.fileList, "length", 2)
        dialog.open()
        tryCompare(dialog, "opened", true)
        var label = findChild(dialog, "detailsLabel")
        var heading = "<b>Szczegóły transkrypcji:</b><br/>"
        compare(label.text, heading + "Nie wybrano transkrypcji")

        var files = findChild(dialog, "fileView")
        mouseClick(files.itemAtIndex(0), 20, 10)
        compare(dialog.selectedIndex, 0)
        compare(label.text, heading + "Wybrany plik nie jest plikiem transkrypcji w nowym formacie")

        mouseClick(files.itemAtIndex(1), 20, 10)
        var details = dialog.fileList[1].details
        compare(label.text, heading
                + "Od: 01:30:00<br/>Do: 00:00:01<br/>"
                + "Data wniosku: " + details.requestDateText + "<br/>"
                + "Data realizacji: " + details.realizationDateText + "<br/>"
                + "Typ nagrania: e-protokół<br/>Typ transkrypcji: Transkrypcja<br/>"
                + "Tryb zlecenia transkrypcji: e-uzasadnienie<br/>"
                + "Jakość: dobra &lt;b&gt;<br/>Transkrypcja na podstawie: pliku sala.ogg<br/>"
                + "VNS wniosku: VNS-1")
        compare(details.requestDate.getFullYear(), 2026)
        // Polish month names, whatever the system's language.
        verify(details.requestDateText.indexOf("2 listopada 2026 09:15:00") >= 0, details.requestDateText)

        // The same row again clears the selection.
        mouseClick(files.itemAtIndex(1), 20, 10)
        compare(dialog.selectedIndex, -1)

        // A file opened or closed while the dialog is open clears it too.
        mouseClick(files.itemAtIndex(1), 20, 10)
        compare(dialog.selectedIndex, 1)
        openNotes("inne.xml", [])
        compare(dialog.selectedIndex, -1)
        compare(label.text, heading + "Nie wybrano transkrypcji")
        mouseClick(files.itemAtIndex(0), 20, 10)
        player.closeAnnotationFile(1)
        compare(dialog.selectedIndex, -1)
    }

    function test_failureDialogTexts_data() {
        return [
            { tag: "recording", signal: "openRecordFailed", message: "Otwarcie pliku nie powiodło się: x",
              text: "Otwarcie pliku nie powiodło się: x" },
            { tag: "add", signal: "addAnnotationFailed", message: "",
              text: "Nie udało się dodać adnotacji" },
            { tag: "add with reason", signal: "addAnnotationFailed", message: "powód",
              text: "Nie udało się dodać adnotacji: powód" },
            { tag: "create", signal: "createAnnotationFileFailed", message: "",
              text: "Nie udało się stworzyć pliku adnotacji" },
            { tag: "create with reason", signal: "createAnnotationFileFailed", message: "powód",
              text: "Nie udało się stworzyć pliku adnotacji: powód" },
            { tag: "load", signal: "loadAnnotationsFailed", message: "",
              text: "Nie udało się otworzyć pliku adnotacji" },
            { tag: "load with reason", signal: "loadAnnotationsFailed", message: "powód",
              text: "Nie udało się otworzyć pliku adnotacji: powód" }
        ]
    }

    function test_failureDialogTexts(data) {
        createWindow()
        var sender = data.signal === "openRecordFailed" ? player : player.annotations
        sender[data.signal](data.message)
        tryCompare(named("failureDialog"), "opened", true)
        compare(named("failureDialog").text, data.text)
    }

    function test_realFailuresReachTheDialog() {
        createWindow()
        var dialog = named("failureDialog")
        player.openFile(support.tempPath("brak.ogg"))
        tryCompare(dialog, "opened", true)
        compare(dialog.text, "Otwarcie pliku nie powiodło się: plik nie istnieje lub ma nieobsługiwany format.")
        dialog.close()
        tryCompare(dialog, "visible", false)

        play("speex-courtroom-13ch.ogg")
        var broken = support.writeFile("zepsuty.xml", "<ArrayOfAnnotation>")
        player.openAnnotationFile(fileUrl(broken))
        tryCompare(dialog, "opened", true)
        verify(dialog.text.indexOf("Nie udało się otworzyć pliku adnotacji: " + broken + ": ") === 0, dialog.text)
        dialog.close()
        tryCompare(dialog, "visible", false)

        openNotes("podwojne.xml", [])
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        player.addAnnotation(player.playbackPosition, "raz", 0)
        player.addAnnotation(player.playbackPosition, "dwa", 0)
        tryCompare(dialog, "opened", true)
        compare(dialog.text, "Nie udało się dodać adnotacji: Adnotacja dla danego czas i wybranego pliku już istnieje.")
    }

    // Files created in the window, refused over an open one, changed by
    // another program, and an add refused on disk: the typed note comes back.
    function test_noteFilesCreatedRefusedAndChangedElsewhere() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        var failure = named("failureDialog")
        var box = named("customFileBox")
        var first = openNotes("pierwszy.xml", [{ time: "PT1H", text: "stara" }])
        var second = support.tempPath("drugi.xml")
        player.createAnnotationFile(fileUrl(second))
        tryCompare(box, "count", 2)
        tryCompare(box, "currentIndex", 1)
        compare(box.currentText, second)

        player.createAnnotationFile(fileUrl(first))
        tryCompare(failure, "opened", true)
        compare(failure.text, "Nie udało się stworzyć pliku adnotacji: " + first
                + ": plik jest otwarty; wybierz inną nazwę")
        failure.close()
        tryCompare(failure, "visible", false)
        compare(box.count, 2)
        verify(support.readFile(first).indexOf("stara") >= 0)

        box.currentIndex = 0
        mouseClick(findChild(named("annotationPanel"), "addButton"))
        var add = named("addDialog")
        tryCompare(add, "opened", true)
        var taken = Math.floor(add.timestamp / 1000)
        // Another program takes this second while the dialog is open.
        writeNotes("pierwszy.xml", [{ time: "PT1H", text: "stara" }, { time: "PT" + taken + "S", text: "obca" }])
        tryVerify(function () { return entryTexts().indexOf("obca") >= 0 }, 5000)
        compare(entryTexts().indexOf("stara") >= 0, true)
        var opening = add.timestampString
        add.text = "moja"
        mouseClick(findChild(add, "acceptButton"))
        tryCompare(failure, "opened", true)
        verify(failure.text.indexOf("Nie udało się dodać adnotacji: ") === 0, failure.text)
        failure.close()
        tryCompare(add, "opened", true)
        compare(add.text, "moja")
        compare(add.timestampString, opening)
        verify(entryTexts().indexOf("moja") < 0)
    }
}
