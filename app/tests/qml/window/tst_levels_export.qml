import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// Who is speaking (the strip under the picture and the mixer's meters) on a
// recording whose four channels speak in turns of 2 s, and the export of a
// fragment as heard, with its progress and its cancel.
WindowTestCase {
    name: "LevelsAndExport"

    // A channel's name in the strip (a Repeater's items are the strip's
    // visual children only).
    function speaker(index) {
        var names = named("speakingNames").children
        for (var i = 0; i < names.length; ++i) {
            if (names[i].objectName === "speaker" + index)
                return names[i]
        }
        fail("the strip has no channel " + index)
    }

    // Which of the four channels the strip lights.
    function lit() {
        var names = []
        for (var i = 0; i < 4; ++i) {
            if (speaker(i).speaking)
                names.push(i)
        }
        return names.join(",")
    }

    function test_theStripAndTheMetersFollowTheSpeakers() {
        createWindow()
        play("vorbis-4ch-turns.ogg")
        verify(named("speakingStrip").visible)
        tryCompare(speaker(0), "speaking", true, 3000)
        compare(lit(), "0")

        var dialog = named("mixerDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        // The first channel's meter, in the mixer list's first row.
        var list = named("channelList")
        tryVerify(function () { return list.itemAtIndex(0) !== null }, 3000, "the mixer has rows")
        var meter = findChild(list.itemAtIndex(0), "channelMeter")
        verify(meter !== null, "the first row has a meter")
        compare(meter.element.index, 0)
        tryVerify(function () { return meter.element.meter > 0.6 }, 3000, "channel 0 near -13 dBFS")

        // The second speaker's turn: the first goes dark after its hold and
        // its meter falls.
        tryVerify(function () { return lit() === "1" }, 4000, "then channel 1 alone")
        tryVerify(function () { return meter.element.meter < 0.1 }, 2000)

        // Levels are measured before the mix: a channel silenced by another's
        // solo still shows who is speaking in it.
        player.mixer.toggleSolo(0)
        wait(300)
        verify(speaker(1).speaking)
        player.mixer.toggleSolo(0)
        dialog.close()

        // Paused, nobody speaks.
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        tryCompare(speaker(1), "speaking", false)
        compare(lit(), "")
        destroyWindow()
    }

    function test_exportFromTheLoopWithProgressAndCancel() {
        createWindow()
        play("vorbis-4ch-turns.ogg")
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        player.moveTo(1000)
        player.markLoop()
        player.moveTo(3500)
        player.markLoop()
        compare(player.loopStart, 1000)
        compare(player.loopEnd, 3500)

        // The loop fills the dialog; channel 0 is muted by the solo of 1.
        player.mixer.toggleSolo(1)
        var dialog = named("exportDialog")
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(dialog.fromField.text, "00:00:01.000")
        compare(dialog.toField.text, "00:00:03.500")
        verify(dialog.fileField.text.endsWith("vorbis-4ch-turns-fragment.wav"), dialog.fileField.text)
        dialog.formatBox.currentIndex = 1
        dialog.formatBox.activated(1)
        verify(dialog.fileField.text.endsWith("vorbis-4ch-turns-fragment.opus"), dialog.fileField.text)

        dialog.toField.text = "00:00:00.500"
        mouseClick(named("exportButton"))
        compare(dialog.status.text, "Koniec fragmentu musi być po jego początku")
        dialog.toField.text = "00:00:03.500"

        var opus = support.tempPath("fragment.opus")
        dialog.fileField.text = opus
        mouseClick(named("exportButton"))
        tryVerify(function () { return dialog.status.text === "Zapisano: " + opus }, 30000,
                  dialog.status.text)
        compare(named("exportProgress").value, 1)
        var seconds = support.run("ffprobe", ["-v", "error", "-show_entries", "format=duration",
                                              "-of", "csv=p=0", opus])
        verify(Math.abs(Number(seconds) - 2.5) < 0.03, seconds)
        dialog.close()
        player.mixer.toggleSolo(1)

        // A long export: the progress grows, and cancelling leaves no file,
        // not even a temporary one.
        player.openFile(support.fixture("speex-courtroom-13ch-10min.ogg"))
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        dialog.open()
        tryCompare(dialog, "opened", true)
        var wav = support.tempPath("cancelled.wav")
        dialog.fileField.text = wav
        mouseClick(named("exportButton"))
        tryVerify(function () { return dialog.job.running && dialog.job.progress > 0 }, 20000)
        verify(named("exportCancelButton").visible)
        verify(!named("exportButton").enabled)
        mouseClick(named("exportCancelButton"))
        tryCompare(dialog.status, "text", "Eksport anulowany", 10000)
        verify(!dialog.job.running)
        verify(!support.exists(wav))
        var listing = support.run("ls", ["-A", support.tempPath("")])
        verify(listing.indexOf("cancelled") < 0, listing)
        dialog.close()
        destroyWindow()
    }
}
