import QtQuick 2.10
import QtQuick.Window 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The window at every font size the settings offer, down to its smallest
// size: controls neither overlap nor leave the window, texts that do not fit
// are elided with the whole text in the tooltip, menus fit their items, the
// shortcut editor's waiting key is whole; and
// the window comes back where and as large as it was.
WindowTestCase {
    name: "Layout"

    // The item's rectangle in the window.
    function rectOf(item) {
        var p = item.mapToItem(null, 0, 0)
        return { x: p.x, y: p.y, width: item.width, height: item.height }
    }

    function overlap(a, b) {
        return a.x < b.x + b.width - 0.5 && b.x < a.x + a.width - 0.5
                && a.y < b.y + b.height - 0.5 && b.y < a.y + a.height - 0.5
    }

    function checkRow(names, font) {
        var rects = names.map(function (name) { return rectOf(named(name)) })
        for (var i = 0; i < rects.length; ++i) {
            var r = rects[i]
            verify(r.width > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= window.width + 0.5
                   && r.y + r.height <= window.height + 0.5,
                   names[i] + " inside the window at font " + font + ": " + JSON.stringify(r))
            for (var j = i + 1; j < rects.length; ++j)
                verify(!overlap(r, rects[j]), names[i] + " and " + names[j] + " apart at font " + font)
        }
    }

    function test_everyFontSizeAtTheSmallestWindow() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        player.createAnnotationFile(fileUrl(support.tempPath("uklad.xml")))
        tryCompare(named("customFileBox"), "count", 1)
        var settings = named("settingsDialog")
        ;[10, 14, 20, 22].forEach(function (font) {
            settings.fontSize = font
            // The minimum width follows the transport bar once it has taken
            // in the new font; without a window manager nothing widens the
            // window to a minimum that grows later.
            waitForRendering(window.contentItem)
            window.width = window.minimumWidth
            window.height = window.minimumHeight
            tryCompare(window, "width", window.minimumWidth)
            waitForRendering(window.contentItem)
            verify(window.minimumWidth <= 1280, "fits a 1280 screen at font " + font)
            checkRow(["openRecordingButton", "rewindButton", "stopButton", "playPauseButton",
                      "forwardButton", "speedBox", "masterVolume", "mixerButton", "timeLabel",
                      "positionSlider"], font)
            checkRow(["addButton", "filterButton", "closeFileButton", "openAnnotationsButton",
                      "createAnnotationsButton", "openTranscriptButton", "customFileBox",
                      "fileMenuButton", "settingsMenuButton", "helpMenuButton"], font)
            // The speed box shows its whole text.
            var box = named("speedBox")
            verify(box.contentItem.implicitWidth <= box.contentItem.width + 0.5, "x0.5 fits at font " + font)

            var menu = named("fileMenu")
            menu.open()
            tryCompare(menu, "opened", true)
            for (var i = 0; i < menu.count; ++i) {
                var item = menu.itemAt(i)
                verify(item.width >= item.implicitWidth - 0.5, item.text + " whole at font " + font)
            }
            menu.close()
            tryCompare(menu, "visible", false)

            // The shortcut editor's key waiting for a new one shows its whole text.
            settings.open()
            tryCompare(settings, "opened", true)
            var key = findChild(named("shortcutList"), "key_playPause")
            verify(key !== null, "the shortcut list has no key_playPause")
            mouseClick(key)
            compare(key.text, "Naciśnij klawisz…")
            waitForRendering(key)
            verify(key.contentItem.implicitWidth <= key.contentItem.width + 0.5,
                   "the waiting text whole at font " + font + ": " + key.contentItem.implicitWidth
                   + " in " + key.contentItem.width)
            verify(rectOf(key).x + key.width <= window.width + 0.5, "the key inside the window at font " + font)
            typeKey(Qt.Key_Escape)
            compare(key.text, "Spacja")
            mouseClick(findChild(settings, "cancelButton"))
            tryCompare(settings, "visible", false)
        })

        // A text elided for want of room is whole in the tooltip.
        ;["addButton", "filterButton", "closeFileButton", "openAnnotationsButton",
          "createAnnotationsButton", "openTranscriptButton", "openRecordingButton"].forEach(function (name) {
            var button = named(name)
            if (button.textElided)
                verify(button.shownToolTip.indexOf(button.text) === 0, name + ": " + button.shownToolTip)
        })
        settings.fontSize = 10
    }

    // Every channel's meter, volume and solo button stand in one column,
    // whatever the length of its name.
    function test_mixerColumnsLineUp() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        var settings = named("settingsDialog")
        var dialog = named("mixerDialog")
        ;[10, 20].forEach(function (font) {
            settings.fontSize = font
            mouseClick(named("mixerButton"))
            tryCompare(dialog, "opened", true)
            var list = findChild(dialog, "channelList")
            tryCompare(list, "count", 13)
            var first = null
            for (var i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                waitForRendering(list)
                var row = list.itemAtIndex(i)
                var meter = findChild(row, "channelMeter").mapToItem(dialog.contentItem, 0, 0).x
                var solo = findChild(row, "soloButton")
                var soloRight = solo.mapToItem(row, solo.width, 0).x
                if (first === null)
                    first = meter
                fuzzyCompare(meter, first, 0.5, "channel " + i + "'s meter in line at font " + font)
                verify(soloRight <= row.width, "channel " + i + "'s solo button inside its row at font " + font)
            }
            mouseClick(findChild(dialog, "closeButton"))
            tryCompare(dialog, "visible", false)
        })
        settings.fontSize = 10
    }

    function test_theWindowComesBackAsItWas() {
        createWindow()
        window.x = 50
        window.y = 60
        window.width = 900
        window.height = 620
        tryCompare(window, "height", 620)
        destroyWindow()
        createWindow()
        compare(window.visibility, Window.Windowed)
        compare([window.x, window.y, window.width, window.height], [50, 60, 900, 620])
        // Back to the default place for the next test.
        window.width = 1000
        window.height = 700
        window.x = (Screen.width - 1000) / 2
        window.y = (Screen.height - 700) / 2
    }
}
