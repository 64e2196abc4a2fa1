import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// A note added while listening is stamped with the sound heard then, against
// what the paced sink played, recorded from its monitor.
WindowTestCase {
    name: "HeardStamp"

    function test_noteAfterAResumeIsStampedWithTheSoundHeard() {
        // Pink noise never repeats, so the sound heard is found in the file.
        var recording = support.tempPath("noise.ogg")
        var reference = support.tempPath("noise.raw")
        support.run("ffmpeg", ["-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                               "anoisesrc=d=20:c=pink:r=48000:a=0.3:s=21", "-ac", "1",
                               "-c:a", "libvorbis", "-q:a", "4", recording])
        support.run("ffmpeg", ["-nostdin", "-y", "-v", "error", "-i", recording,
                               "-f", "f32le", "-ac", "1", reference])
        verify(support.exists(reference))
        verify(heard.record())
        createWindow()
        player.openFile(recording)
        player.play()
        var notes = support.tempPath("notes.xml")
        player.createAnnotationFile(fileUrl(notes))
        tryVerify(function () { return player.playbackPosition >= 2000 }, 10000)
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        wait(300)
        player.play()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PLAYING)
        wait(500)

        var before = heard.now()
        mouseClick(named("addButton"))
        var moment = (before + heard.now()) / 2
        var dialog = named("addDialog")
        tryCompare(dialog, "opened", true)
        var stamp = dialog.timestamp
        dialog.text = "teraz"
        mouseClick(findChild(dialog, "acceptButton"))
        tryCompare(dialog, "visible", false)
        wait(1000)
        var silenced = heard.now()
        player.pause()
        var silencedAt = (silenced + heard.now()) / 2
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        verify(support.readFile(notes).indexOf("teraz") >= 0)

        var sound = heard.heardAt(reference, moment, silencedAt, stamp)
        verify(sound >= 0, "the sound after the resume is in the recording")
        console.log("note stamped " + stamp + " ms, sound heard then " + sound.toFixed(1) + " ms")
        verify(Math.abs(stamp - sound) <= 50, "stamped " + stamp + ", heard " + sound)
    }
}
