import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

WindowTestCase {
    name: "Dialogs"

    function initTestCase() {
        // Each run starts from the default settings.
        createWindow()
        named("settingsDialog").fontSize = 10
        destroyWindow()
    }

    function openSettings() {
        mouseClick(findChild(window, "settingsMenuButton"))
        tryCompare(named("settingsDialog"), "opened", true)
        return named("settingsDialog")
    }

    // A transcript statement: written against its own clock, it moves with
    // the time shift (the user's own notes do not).
    function openNotesAt(seconds) {
        var time = "PT" + seconds + "S"
        var path = support.writeFile("przesuniecie.xml", '<?xml version="1.0" encoding="utf-8"?>\n'
            + '<Zapis><Transcript Time="' + time + '"><Role>Sędzia</Role>'
            + '<Phrase Time="' + time + '">wpis</Phrase></Transcript></Zapis>\n')
        player.openTranscriptFile(fileUrl(path))
        tryCompare(player.annotations.annotationsModel, "count", 1)
    }

    // The first row of the list as it is now.
    function firstEntry() {
        return player.annotations.annotationsModel.get(0)
    }

    function test_cancelRestoresTheFontSize() {
        createWindow()
        var dialog = openSettings()
        var box = findChild(dialog, "fontSizeBox")
        box.increase()
        box.valueModified()
        compare(dialog.fontSize, 12)
        // The window follows at once, before acceptance.
        compare(window.font.pointSize, 12)
        mouseClick(findChild(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        compare(dialog.fontSize, 10)
        compare(window.font.pointSize, 10)
    }

    function test_defaultsThenAcceptClearTheShift() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        openNotesAt(10)
        compare(firstEntry().timeValue, 10000)

        var dialog = openSettings()
        var shift = findChild(dialog, "timeDeltaBox")
        shift.value = 3
        shift.valueModified()
        mouseClick(findChild(dialog, "acceptButton"))
        tryCompare(dialog, "visible", false)
        compare(firstEntry().timeValue, 13000)
        compare(firstEntry().timeString, "00:00:13.000")

        openSettings()
        findChild(dialog, "fontSizeBox").increase()
        findChild(dialog, "fontSizeBox").valueModified()
        mouseClick(findChild(dialog, "defaultsButton"))
        compare(dialog.annotationTimeDelta, 0)
        compare(dialog.fontSize, 10)
        verify(dialog.visible)
        mouseClick(findChild(dialog, "acceptButton"))
        tryCompare(dialog, "visible", false)
        compare(firstEntry().timeValue, 10000)
    }

    function test_fontSizeOutlivesTheWindowAndTheShiftDoesNot() {
        createWindow()
        var dialog = openSettings()
        var font = findChild(dialog, "fontSizeBox")
        font.increase()
        font.increase()
        font.valueModified()
        var shift = findChild(dialog, "timeDeltaBox")
        shift.value = 5
        shift.valueModified()
        mouseClick(findChild(dialog, "acceptButton"))
        tryCompare(dialog, "visible", false)
        destroyWindow()

        createWindow()
        compare(named("settingsDialog").fontSize, 14)
        compare(window.font.pointSize, 14)
        compare(named("settingsDialog").annotationTimeDelta, 0)
        named("settingsDialog").fontSize = 10
    }

    function test_settingsCloseOnlyThroughTheirButtons() {
        createWindow()
        var dialog = openSettings()
        mouseClick(window.contentItem, 5, 5)
        wait(100)
        verify(dialog.opened)
    }

    function test_aboutNamesVersionAndLicences() {
        createWindow()
        named("aboutDialog").open()
        tryCompare(named("aboutDialog"), "opened", true)
        compare(named("aboutDialog").version, "3.1.1.62")
        var text = findChild(named("aboutDialog"), "licenceText").text
        verify(text.indexOf("Qt " + qtVersion + "\n") === 0, text)
        verify(text.indexOf("LGPL") > 0)
        verify(text.indexOf("@material-design-icons/svg") > 0)
        verify(text.indexOf("@mdi/svg") > 0)
    }

    function test_mixerListScrollsBackWhenClosed() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var dialog = named("mixerDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        var list = findChild(dialog, "channelList")
        tryCompare(list, "count", 13)
        list.positionViewAtEnd()
        verify(list.contentY > 0)
        dialog.close()
        tryCompare(dialog, "visible", false)
        compare(list.contentY, 0)
    }
}
