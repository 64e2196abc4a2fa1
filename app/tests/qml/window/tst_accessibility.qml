import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// What a screen reader finds through Qt's accessibility interface: every
// interactive item of the window and of each dialog has a name.
WindowTestCase {
    name: "Accessibility"

    function initTestCase() {
        support.activateAccessibility()
    }

    function checkNamed(what) {
        waitForRendering(window.contentItem)
        var found = support.accessibleControls(window)
        verify(found.controls > 0, what)
        compare(found.unnamed, [], what)
    }

    function test_everyControlHasAName() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        player.createAnnotationFile(fileUrl(support.tempPath("dostepnosc.xml")))
        tryCompare(named("customFileBox"), "count", 1)
        player.addAnnotation(1000, "notatka", 0)
        tryCompare(player.annotations.annotationsModel, "length", 1)
        checkNamed("window")

        var dialogs = [named("settingsDialog"), named("mixerDialog"), named("addDialog"), named("editDialog"),
                       named("filterDialog"), named("aboutDialog"), named("quitDialog"), named("failureDialog"),
                       named("shortcutsDialog")]
        dialogs.forEach(function (dialog) {
            dialog.open()
            tryCompare(dialog, "opened", true)
            checkNamed(dialog.toString())
            dialog.close()
            tryCompare(dialog, "visible", false)
        })
        named("fileMenu").open()
        tryCompare(named("fileMenu"), "opened", true)
        checkNamed("file menu")
    }
}
