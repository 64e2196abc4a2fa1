import QtQuick 2.10
import QtQuick.Dialogs 1.2

// The window's file dialogs: recording, transcript, annotation files, the
// PDF and the CSV export. Each starts in the directory of the last recording
// opened and hands the chosen file to the player.
Item {
    id: root

    property var player: null

    function openRecording() {
        openInLastDirectory(recordingDialog)
    }

    function openTranscript() {
        openInLastDirectory(transcriptDialog)
    }

    function openAnnotations() {
        openInLastDirectory(annotationFileDialog)
    }

    function createAnnotations() {
        openInLastDirectory(newAnnotationFileDialog)
    }

    function printAnnotations() {
        openInLastDirectory(pdfDialog)
    }

    function exportCsv() {
        openInLastDirectory(csvDialog)
    }

    // A folder URL for a local directory path (either separator).
    function folderUrl(directory) {
        var path = directory.replace(/\\/g, "/")
        return (path.charAt(0) === "/" ? "file://" : "file:///") + path
    }

    // The widget dialog takes a folder only once it exists, hence after open().
    function openInLastDirectory(dialog) {
        dialog.open()
        if (player.lastLoadedDir !== "")
            dialog.folder = folderUrl(player.lastLoadedDir)
    }

    FileDialog {
        id: recordingDialog
        objectName: "recordingDialog"
        title: "Proszę wybrać plik nagrania"
        nameFilters: ["Pliki nagrań (*.ogg *.oga *.asr)", "Matroska i WebM (*.mka *.mkv *.webm)",
            "Wszystkie pliki (*)"]
        selectExisting: true
        onAccepted: root.player.openAndPlay(fileUrl)
    }

    FileDialog {
        id: newAnnotationFileDialog
        objectName: "createAnnotationsDialog"
        title: "Stwórz nowy plik adnotacji"
        nameFilters: ["Pliki adnotacji (*.xml)", "Wszystkie pliki (*)"]
        // A native dialog adds the extension before it asks whether to
        // replace a file; otherwise the player adds it (and refuses a file
        // that exists under the longer name).
        defaultSuffix: "xml"
        selectExisting: false
        onAccepted: root.player.createAnnotationFile(fileUrl)
    }

    FileDialog {
        id: annotationFileDialog
        objectName: "openAnnotationsDialog"
        title: "Proszę wybrać plik adnotacji"
        nameFilters: ["Pliki adnotacji (*.xml)", "Wszystkie pliki (*)"]
        selectExisting: true
        onAccepted: root.player.openAnnotationFile(fileUrl)
    }

    FileDialog {
        id: transcriptDialog
        objectName: "transcriptDialog"
        title: "Proszę wybrać plik transkrypcji"
        nameFilters: ["Pliki transkrypcji (*.xml)", "Wszystkie pliki (*)"]
        selectExisting: true
        onAccepted: root.player.openTranscriptFile(fileUrl)
    }

    FileDialog {
        id: pdfDialog
        objectName: "pdfDialog"
        title: "Proszę wybrać plik PDF do zapisu adnotacji"
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        selectExisting: false
        onAccepted: root.player.printAnnotations(fileUrl)
    }

    FileDialog {
        id: csvDialog
        objectName: "csvDialog"
        title: "Proszę wybrać plik CSV do zapisu adnotacji"
        nameFilters: ["Arkusz CSV (*.csv)"]
        selectExisting: false
        onAccepted: root.player.exportAnnotationsCsv(fileUrl)
    }
}
