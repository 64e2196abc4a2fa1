import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The entries on the seek slider (ticks in their files' colours, the tooltip
// under the pointer, a click on a tick) and the list exported to CSV, read
// back by Python's csv module.
WindowTestCase {
    name: "Marks"

    // x of a time on the slider, in the slider's own coordinates.
    function sliderX(slider, ms) {
        var marks = named("sliderMarks")
        return marks.grooveStart + (ms - slider.from) / (slider.to - slider.from) * marks.grooveWidth
    }

    function seconds(clock) {
        var parts = clock.split(":")
        return Number(parts[0]) * 3600 + Number(parts[1]) * 60 + Number(parts[2])
    }

    function openNotes() {
        play("speex-courtroom-13ch-10min.ogg")
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        player.openAnnotationFile(fileUrl(writeNotes("sedzia.xml", [
            { time: "PT2M", text: "Świadek zeznaje, że widział oskarżonego", protocol: false },
            { time: "PT5M", text: "=HYPERLINK(\"http://x\"), \"cytat\"", protocol: true }])))
        player.openAnnotationFile(fileUrl(writeNotes("ukryty.xml", [
            { time: "PT7M", text: "z pliku ukrytego", protocol: false }])))
        tryCompare(player.annotations.annotationsModel, "count", 3)
    }

    function test_ticksTooltipAndClick() {
        createWindow()
        openNotes()
        var slider = named("positionSlider")
        var marks = named("sliderMarks").marks
        tryCompare(marks, "count", 3)
        waitForRendering(slider)

        // Each tick is drawn in its file's colour (the window grabbed whole:
        // a grab of the slider alone is cut at its own x and y).
        var model = player.annotations.annotationsModel
        var scene = slider
        while (scene.parent)
            scene = scene.parent
        var image = grabImage(scene)
        var tickX = Math.round(sliderX(slider, 120000))
        var at = slider.mapToItem(scene, tickX, Math.round(slider.height / 2) - 4)
        var pixel = image.pixel(Math.round(at.x), Math.round(at.y))
        var wanted = model.get(0).color
        verify(Math.abs(pixel.r - wanted.r) < 0.05 && Math.abs(pixel.g - wanted.g) < 0.05
               && Math.abs(pixel.b - wanted.b) < 0.05, pixel + " is not " + wanted)

        // A hidden file's tick goes, and comes back with the file.
        var hiddenFile = model.get(2).fileName
        player.annotations.setHidden(hiddenFile, true)
        tryCompare(marks, "count", 2)
        player.annotations.setHidden(hiddenFile, false)
        tryCompare(marks, "count", 3)

        // Over a tick: its time and first words; elsewhere the time under
        // the pointer, not the position.
        var tip = findChild(slider, "sliderToolTip")
        verify(tip !== null)
        mouseMove(slider, tickX + 2, slider.height / 2)
        tryCompare(tip, "visible", true)
        tryCompare(tip, "text", "00:02:00 Świadek zeznaje, że widział oskarżonego")
        var freeX = sliderX(slider, 420000 + 60000)
        mouseMove(slider, freeX, slider.height / 2)
        tryVerify(function () { return /^\d\d:\d\d:\d\d$/.test(tip.text) }, 2000, tip.text)
        verify(Math.abs(seconds(tip.text) - 480) <= 2, tip.text)
        compare(player.playbackPosition < 1000, true)

        // A click a pixel or two off the tick lands on the entry's own time,
        // still paused; a drag away from it lands where it is let go.
        mouseClick(slider, tickX + 2, slider.height / 2)
        tryCompare(player, "playbackPosition", 120000)
        compare(player.playbackState, Veradin.Player.STATE_PAUSED)
        var noteX = Math.round(sliderX(slider, 300000))
        mousePress(slider, noteX, slider.height / 2)
        mouseMove(slider, noteX + 60, slider.height / 2)
        mouseRelease(slider, noteX + 60, slider.height / 2)
        tryVerify(function () { return Math.abs(player.playbackPosition - 300000) > 10000 }, 5000,
                  "at " + player.playbackPosition)
    }

    function test_exportToCsv() {
        createWindow()
        openNotes()
        var model = player.annotations.annotationsModel
        player.annotations.setHidden(model.get(2).fileName, true)

        // The item of the "Plik" menu opens the save dialog.
        mouseClick(named("fileMenuButton"))
        var item = named("exportCsvItem")
        tryCompare(item, "visible", true)
        verify(item.enabled)
        mouseClick(item)
        var dialog = findChild(window, "csvDialog")
        tryCompare(dialog, "visible", true)
        dialog.close()

        // What it writes: the listed entries, the hidden file left out.
        var csv = support.tempPath("lista")
        player.exportAnnotationsCsv(fileUrl(csv))
        csv += ".csv"
        verify(support.exists(csv))
        var rows = JSON.parse(support.run("python3", ["-c",
            "import csv, json, sys\n"
            + "raw = open(sys.argv[1], 'rb').read()\n"
            + "assert raw.startswith(b'\\xef\\xbb\\xbf'), raw[:3]\n"
            + "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
            + "    print(json.dumps(list(csv.reader(f, strict=True))))\n", csv]))
        compare(rows.length, 3, JSON.stringify(rows))
        compare(rows[0], ["Czas", "Plik", "Rodzaj", "Tekst"])
        compare(rows[1], ["00:02:00.000", model.get(0).fileName, "adnotacja",
                          "Świadek zeznaje, że widział oskarżonego"])
        compare(rows[2], ["00:05:00.000", model.get(1).fileName, "protokół",
                          "'=HYPERLINK(\"http://x\"), \"cytat\""])

        // A place it cannot write to: the failure dialog names the file.
        var failed = support.tempPath("nie-ma/lista.csv")
        player.exportAnnotationsCsv(fileUrl(failed))
        var failure = named("failureDialog")
        tryCompare(failure, "visible", true)
        verify(failure.text.indexOf("Nie udało się zapisać pliku " + failed) === 0, failure.text)
        verify(!support.exists(failed))
    }
}
