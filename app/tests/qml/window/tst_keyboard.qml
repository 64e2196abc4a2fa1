import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The window and its dialogs used with the keyboard alone: Tab reaches the
// controls in reading order with a visible frame, Space presses the chosen
// control, Enter presses a dialog's default button and Esc cancels it.
WindowTestCase {
    name: "Keyboard"

    function isInside(item, ancestor) {
        for (var it = item; it; it = it.parent) {
            if (it === ancestor)
                return true
        }
        return false
    }

    function focused() {
        return window.activeFocusItem
    }

    // Presses Tab (or Shift+Tab) and returns the item that has the focus then.
    function tab(backwards) {
        typeKey(backwards ? Qt.Key_Backtab : Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
        return focused()
    }

    // Tabs until the item named `name` (or a part of it, as a spin box's
    // text) has the focus; returns the named item.
    function tabTo(name) {
        for (var i = 0; i < 60; ++i) {
            for (var it = tab(); it; it = it.parent) {
                if (it.objectName === name)
                    return it
            }
        }
        fail("Tab never reached " + name)
    }

    // A recording playing, one notes file with one note: every control enabled.
    function openWithNote() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        player.createAnnotationFile(fileUrl(support.tempPath("klawiatura.xml")))
        tryCompare(named("customFileBox"), "count", 1)
        player.addAnnotation(1000, "pierwsza", 0)
        tryCompare(player.annotations.annotationsModel, "length", 1)
        waitForRendering(window.contentItem)
    }

    function test_tabWalksTheWindowInReadingOrderWithAVisibleFrame() {
        openWithNote()
        var names = []
        var first = tab()
        for (var item = first, i = 0; i < 60; ++i) {
            verify(item.visualFocus === true || item.cursorPosition !== undefined, item.objectName)
            if (item.visualFocus) {
                compare(named("focusFrame").parent, item, item.objectName)
                verify(named("focusFrame").visible)
            }
            names.push(item.objectName)
            item = tab()
            if (item === first)
                break
        }
        compare(focused(), first, "Tab comes round to the first control")
        var expected = ["fileMenuButton", "settingsMenuButton", "helpMenuButton", "searchField", "editButton",
                        "jumpButton", "customFileBox", "addButton", "filterButton", "closeFileButton",
                        "openAnnotationsButton", "createAnnotationsButton", "openTranscriptButton",
                        "positionSlider", "openRecordingButton", "rewindButton", "stopButton",
                        "playPauseButton", "forwardButton", "speedBox", "muteButton", "mixerButton"]
        var at = -1
        expected.forEach(function (name) {
            var next = names.indexOf(name, at + 1)
            verify(next > at, name + " in reading order: " + names.join(", "))
            at = next
        })

        // Shift+Tab goes back the same way.
        tab()
        var second = focused()
        compare(tab(true), first)
        tab()
        compare(focused(), second)

        // The frame is drawn: its colour at the left edge of the chosen button.
        var image = grabImage(second)
        verify(Qt.colorEqual(image.pixel(1, Math.round(second.height / 2)), named("focusFrame").border.color),
               String(image.pixel(1, Math.round(second.height / 2))))
    }

    function test_spacePressesTheChosenControlAndPlaysOtherwise() {
        openWithNote()
        tabTo("muteButton")
        typeKey(Qt.Key_Space)
        tryCompare(named("masterVolume"), "value", 0)
        wait(200)
        compare(player.playbackState, Veradin.Player.STATE_PLAYING)

        // A click gives no keyboard frame: Space is play/pause again.
        mouseClick(findChild(named("transportBar"), "rewindButton"))
        verify(!named("focusFrame").visible)
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
    }

    function test_searchFieldEscGivesTheKeysBack() {
        openWithNote()
        typeKey(Qt.Key_F, Qt.ControlModifier)
        tryCompare(focused(), "objectName", "searchField")
        typeKey(Qt.Key_P)
        compare(named("searchField").text, "p")
        typeKey(Qt.Key_Escape)
        compare(named("searchField").text, "")
        typeKey(Qt.Key_Escape)
        verify(focused().objectName !== "searchField")
        typeKey(Qt.Key_Space)
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
    }

    function test_noteAddedEditedAndRemovedWithKeysOnly() {
        openWithNote()
        var add = named("addDialog")
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(add, "opened", true)
        typeKey(Qt.Key_A)
        typeKey(Qt.Key_Return)
        typeKey(Qt.Key_B)
        // Tab leaves the text for the buttons and Shift+Tab comes back.
        compare(tab().objectName, "acceptButton")
        verify(tab(true).cursorPosition !== undefined)
        compare(add.text, "a\nb")
        typeKey(Qt.Key_Return, Qt.ControlModifier)
        tryCompare(add, "visible", false)
        tryCompare(player.annotations.annotationsModel, "length", 2)

        // Esc drops what was typed.
        typeKey(Qt.Key_N, Qt.ControlModifier)
        tryCompare(add, "opened", true)
        typeKey(Qt.Key_C)
        typeKey(Qt.Key_Escape)
        tryCompare(add, "visible", false)
        wait(100)
        compare(player.annotations.annotationsModel.length, 2)

        // The first note's edit button, then Enter's twin from the text area.
        var edit = named("editDialog")
        var texts = function () {
            return player.annotations.annotationsModel.map(function (entry) { return entry.text })
        }
        tabTo("editButton")
        typeKey(Qt.Key_Space)
        tryCompare(edit, "opened", true)
        var edited = edit.text + "x"
        typeKey(Qt.Key_End, Qt.ControlModifier)
        typeKey(Qt.Key_X)
        typeKey(Qt.Key_Enter, Qt.ControlModifier | Qt.KeypadModifier)
        tryCompare(edit, "visible", false)
        tryVerify(function () { return texts().indexOf(edited) !== -1 }, 5000, texts().join("|"))

        // Enter presses the button chosen with Tab, not the default one.
        var before = texts()
        tabTo("editButton")
        typeKey(Qt.Key_Space)
        tryCompare(edit, "opened", true)
        typeKey(Qt.Key_Y)
        tabTo("cancelButton")
        typeKey(Qt.Key_Return)
        tryCompare(edit, "visible", false)
        wait(100)
        compare(texts(), before)

        // Removal: the button by Tab and Space, the confirmation by Enter.
        annotationList().positionViewAtBeginning()
        tabTo("editButton")
        typeKey(Qt.Key_Space)
        tryCompare(edit, "opened", true)
        compare(tabTo("removeButton").objectName, "removeButton")
        typeKey(Qt.Key_Space)
        tryCompare(edit.confirmation, "opened", true)
        typeKey(Qt.Key_Return)
        tryCompare(edit, "visible", false)
        tryCompare(player.annotations.annotationsModel, "length", 1)
    }

    function test_settingsTakeATypedValueOnEnter() {
        createWindow()
        var dialog = named("settingsDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        tabTo("resumeBackstepBox")
        typeKey(Qt.Key_A, Qt.ControlModifier)
        typeKey(Qt.Key_4)
        typeKey(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        compare(dialog.resumeBackstep, 4)
        dialog.resumeBackstep = 0
    }

    function test_everyDialogKeepsTabInsideAndAnswersEnterAndEsc_data() {
        return ["aboutDialog", "failureDialog", "filterDialog", "mixerDialog", "shortcutsDialog",
                "settingsDialog", "quitDialog", "addDialog"].map(function (name) {
            return { tag: name, dialog: name }
        })
    }

    function test_everyDialogKeepsTabInsideAndAnswersEnterAndEsc(data) {
        openWithNote()
        var dialog = named(data.dialog)
        dialog.open()
        tryCompare(dialog, "opened", true)
        verify(dialog.defaultButton !== null, "a default button")
        for (var i = 0; i < 8; ++i) {
            var item = tab()
            verify(isInside(item, dialog.contentItem), data.dialog + ": " + item)
            verify(item.visualFocus === true || item.cursorPosition !== undefined, item.objectName)
        }
        typeKey(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)

        // Enter presses the default button (the quit dialog's would end the test run).
        if (data.dialog === "quitDialog") {
            compare(dialog.defaultButton.objectName, "quitButton")
            return
        }
        dialog.open()
        tryCompare(dialog, "opened", true)
        var pressed = false
        dialog.defaultButton.clicked.connect(function () { pressed = true })
        typeKey(data.dialog === "addDialog" ? Qt.Key_Return : Qt.Key_Enter,
                data.dialog === "addDialog" ? Qt.ControlModifier : Qt.KeypadModifier)
        verify(pressed, "Enter pressed " + dialog.defaultButton.objectName)
        tryCompare(dialog, "visible", false)
    }
}
