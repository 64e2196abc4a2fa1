import QtQuick 2.10
import QtTest 1.2
import Veradin 1.0 as Veradin

// The printed list, read back from the PDF as text and turned into PNG pages
// (kept under the build tree) by poppler's tools.
WindowTestCase {
    name: "Print"

    function test_printedListReadsBack() {
        createWindow()
        play("speex-courtroom-13ch.ogg")
        player.pause()
        var entries = [
            { time: "PT1H2M3.456S", text: "a < b & c > d", protocol: true },
            { time: "PT100H", text: "sto godzin", protocol: false }
        ]
        for (var i = 0; i < 70; ++i)
            entries.push({ time: "PT" + (i + 10) + "S", text: "wpis numer " + i + " zażółć gęślą jaźń",
                           protocol: i % 2 === 0 })
        player.openAnnotationFile(fileUrl(writeNotes("do-druku.xml", entries)))
        player.openTranscriptFile(fileUrl(support.writeFile("transkrypcja.xml",
            '<?xml version="1.0" encoding="utf-8"?>\n<Zapis><Transcript Time="PT5S"><Role>Sędzia</Role>'
            + '<Person><Name>Anna</Name><Surname>Żak</Surname></Person>'
            + '<Phrase Time="PT5S">Otwieram rozprawę.</Phrase></Transcript></Zapis>\n')))
        tryCompare(player.annotations.annotationsModel, "count", 73)

        var pdf = support.keptPath("lista.pdf")
        player.printAnnotations(fileUrl(pdf))
        verify(support.exists(pdf))

        var info = support.run("pdfinfo", [pdf])
        verify(/Pages:\s+[2-9]/.test(info), info)
        var first = support.run("pdftotext", ["-layout", "-f", "1", "-l", "1", pdf, "-"])
        var second = support.run("pdftotext", ["-layout", "-f", "2", "-l", "2", pdf, "-"])
        verify(/Czas\s+Adnotacja\s+Prot\./.test(first), first)
        // Times without milliseconds, sorted with the transcript among the notes.
        verify(/00:00:05\s+Sędzia: Anna Żak<br>Otwieram rozprawę\.\s+Nie/.test(first), first)
        verify(/00:00:10\s+wpis numer 0 zażółć gęślą jaźń\s+Tak/.test(first), first)
        verify(/00:00:11\s+wpis numer 1 zażółć gęślą jaźń\s+Nie/.test(first), first)
        // Markup in a note prints as the characters written.
        // (the text layer of the PDF drops the spaces around the signs)
        verify(/01:02:03\s+a\s*<\s*b\s*&\s*c\s*>\s*d\s+Tak/.test(first + second), first + second)
        verify((first + second).indexOf("01:02:03.456") < 0)
        // The table goes on over the second page, down to its last entry.
        verify(/100:00:00\s+sto godzin\s+Nie/.test(second), second)

        support.run("pdftoppm", ["-png", "-r", "50", pdf, support.keptPath("lista")])
        verify(support.exists(support.keptPath("lista-1.png")))
        verify(support.exists(support.keptPath("lista-2.png")))
    }
}
