import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// A test case that runs the program's main window, one per test function.
TestCase {
    id: testCase

    property var window: null
    property var player: null

    // Creates the main window as the program would with these arguments.
    function createWindow(args) {
        var component = Qt.createComponent("qrc:/qml/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window !== null, component.errorString())
        player = named("player")
        support.openCommandLine(window, args || ["veradin-player-gui"])
        tryVerify(function () {
            return window.visible && window.width > 0
        })
        waitForRendering(window.contentItem)
        return window
    }

    function destroyWindow() {
        if (window) {
            player = null
            window.destroy()
            window = null
            wait(0)
        }
    }

    // The window's item or object of this objectName; there must be one.
    function named(objectName) {
        var found = findChild(window, objectName)
        verify(found !== null, "the window has no " + objectName)
        return found
    }

    // Opens a generated recording and waits until it plays.
    function play(fixtureName) {
        player.openFile(support.fixture(fixtureName))
        player.play()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING, 10000)
    }

    // Writes an annotation file; entries are {time, text, protocol}.
    function writeNotes(name, entries) {
        var xml = '<?xml version="1.0" encoding="utf-8"?>\n<ArrayOfAnnotation>\n'
        entries.forEach(function (entry) {
            xml += ' <Annotation Time="' + entry.time + '"><Text><![CDATA[' + entry.text
                   + ']]></Text><System>false</System><Protocol>' + (entry.protocol ? "true" : "false")
                   + '</Protocol></Annotation>\n'
        })
        return support.writeFile(name, xml + "</ArrayOfAnnotation>\n")
    }

    // A key typed into the program's window.
    function typeKey(key, modifiers) {
        // Window shortcuts answer only in the active window.
        if (!window.active) {
            window.requestActivate()
            tryCompare(window, "active", true)
        }
        support.keyClick(window, key, modifiers || Qt.NoModifier)
    }

    function fileUrl(path) {
        return "file://" + path
    }

    // The rows of the annotation list that the view has created.
    function annotationList() {
        return named("annotationList")
    }

    function cleanup() {
        destroyWindow()
    }
}
