import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The printed list, read back from the PDF as text and turned into PNG pages
// (kept under the build tree) by poppler's tools: what the list shows, under
// a heading, with numbered pages.
WindowTestCase {
    name: "Print"

    function test_printsWhatTheListShows() {
        createWindow()
        play("speex-courtroom-13ch-10min.ogg")
        var entries = [
            { time: "PT1H2M3.456S", text: "a < b & c > d", protocol: true },
            { time: "PT100H", text: "sto godzin", protocol: false }
        ]
        for (var i = 0; i < 70; ++i)
            entries.push({ time: "PT" + (i + 10) + "S", text: "wpis numer " + i + " zażółć gęślą jaźń",
                           protocol: i % 2 === 0 })
        player.openAnnotationFile(fileUrl(writeNotes("do-druku.xml", entries)))
        var judge = writeNotes("sedzia.xml", [{ time: "PT7S", text: "notatka sędziego" }])
        player.openAnnotationFile(fileUrl(judge))
        player.openTranscriptFile(fileUrl(support.writeFile("transkrypcja.xml",
            '<?xml version="1.0" encoding="utf-8"?>\n<Zapis><Transcript Time="PT5S"><Role>Sędzia</Role>'
            + '<Person><Name>Anna</Name><Surname>Żak</Surname></Person>'
            + '<Phrase Time="PT5S">Otwieram rozprawę.</Phrase><Phrase Time="PT6S">Proszę usiąść.</Phrase>'
            + '</Transcript></Zapis>\n')))
        tryCompare(player.annotations.annotationsModel, "count", 74)
        // The judge's file switched off in the filter; the transcript shifted
        // by 2 s and spoken at this moment (its phrase highlighted in the list).
        player.annotations.setHidden(judge, true)
        player.annotations.timeDelta(2)
        player.pause()
        tryCompare(player, "playbackState", Veradin.Player.STATE_PAUSED)
        player.moveTo(6500)
        var rows = player.annotations.annotationsModel
        tryVerify(function () {
            for (var row = 0; row < rows.count; ++row) {
                if (rows.get(row).type === Veradin.Annotation.TYPE_TRANSCRIPT)
                    return rows.get(row).highlighted
            }
            return false
        })

        // Printed through the dialog to a name without an extension.
        var pdf = support.tempPath("lista.pdf")
        named("fileDialogs").printAnnotations()
        tryVerify(function () { return support.openFileDialog().nameFilters !== undefined })
        verify(support.acceptFileDialog(support.tempPath("lista")))
        tryVerify(function () { return support.exists(pdf) })
        verify(!support.exists(support.tempPath("lista")))
        // Named by other means, the name gets its extension too.
        player.printAnnotations(fileUrl(support.tempPath("druga")))
        verify(support.exists(support.tempPath("druga.pdf")))

        var info = support.run("pdfinfo", [pdf])
        verify(/Title:\s+Adnotacje — speex-courtroom-13ch-10min\.ogg/.test(info), info)
        var pages = Number(/Pages:\s+(\d+)/.exec(info)[1])
        verify(pages >= 2, info)
        var text = []
        for (var page = 1; page <= pages; ++page) {
            text.push(support.run("pdftotext", ["-layout", "-f", String(page), "-l", String(page), pdf, "-"]))
            verify(text[page - 1].indexOf("strona " + page + " z " + pages) >= 0, text[page - 1])
        }
        var first = text[0]
        var all = text.join("\n")
        verify(/Adnotacje — speex-courtroom-13ch-10min\.ogg/.test(first), first)
        verify(/Wydrukowano: \d\d\.\d\d\.\d{4} \d\d:\d\d/.test(first), first)
        verify(first.indexOf("Przesunięcie adnotacji względem czasu: 2 s") >= 0, first)
        verify(/Czas\s+Adnotacja\s+Prot\./.test(first), first)
        // The statement as the list shows it: speaker line, then the phrases,
        // shifted, without the list's markup.
        verify(/00:00:07\s+Sędzia: Anna Żak\s+Nie\s+Otwieram rozprawę\. Proszę usiąść\./.test(first), first)
        verify(/00:00:10\s+wpis numer 0 zażółć gęślą jaźń\s+Tak/.test(first), first)
        verify(/00:00:11\s+wpis numer 1 zażółć gęślą jaźń\s+Nie/.test(first), first)
        // (the text layer of the PDF drops the spaces around the signs)
        verify(/01:02:03\s+a\s*<\s*b\s*&\s*c\s*>\s*d\s+Tak/.test(all), all)
        verify(/100:00:00\s+sto godzin\s+Nie/.test(text[pages - 1]), text[pages - 1])
        ;["<br>", "<u>", "<b>", "notatka sędziego", "01:02:03.456"].forEach(function (absent) {
            verify(all.indexOf(absent) < 0, absent + " printed")
        })

        support.run("pdftoppm", ["-png", "-r", "50", pdf, support.keptPath("lista")])
        verify(support.exists(support.keptPath("lista-1.png")))
        verify(support.exists(support.keptPath("lista-2.png")))
    }
}
