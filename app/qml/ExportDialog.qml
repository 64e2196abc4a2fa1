import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Controls.Material 2.3
import QtQuick.Dialogs 1.2
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// Export a fragment of the recording as it is heard now (the mixer's
// volumes, solo and the master volume): from and to (the A-B loop when one
// is set, else the whole recording), WAV or Ogg Opus, the file; a progress
// bar while it is written and a button that cancels it.
ModalDialog {
    id: root

    property var player: null
    readonly property var job: root.player ? root.player.fragmentExport : null
    readonly property alias fromField: fromField
    readonly property alias toField: toField
    readonly property alias fileField: fileField
    readonly property alias formatBox: formatBox
    readonly property alias status: status

    padding: 25
    defaultButton: root.job && root.job.running ? null : exportButton
    closePolicy: Popup.CloseOnEscape

    onAboutToShow: {
        var loopSet = root.player.loopStart >= 0 && root.player.loopEnd >= 0
        fromField.text = root.player.msToTypedTime(loopSet ? root.player.loopStart
                                                           : Math.max(root.player.playbackStart, 0))
        toField.text = root.player.msToTypedTime(loopSet ? root.player.loopEnd
                                                         : root.player.playbackDuration)
        fileField.text = root.player.suggestedExportPath(formatBox.currentIndex)
        status.text = ""
    }
    onOpened: fromField.forceActiveFocus()
    // Closing the dialog never leaves an export running unseen.
    onClosed: if (root.job.running) root.job.cancel()

    function start() {
        status.failure = false
        status.text = root.player.exportFragment(fromField.text, toField.text,
                                                 formatBox.currentIndex, toUrl(fileField.text))
        status.failure = status.text !== ""
    }

    function toUrl(path) {
        if (path === "")
            return ""
        var slashes = path.replace(/\\/g, "/")
        return (slashes.charAt(0) === "/" ? "file://" : "file:///") + slashes
    }

    Connections {
        target: root.job
        function onFinished(path) {
            status.failure = false
            status.text = "Zapisano: " + path
        }
        function onFailed(message) {
            status.failure = true
            status.text = message
        }
        function onCancelled() {
            status.failure = false
            status.text = "Eksport anulowany"
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "exportFileDialog"
        title: "Zapisz fragment jako"
        selectExisting: false
        nameFilters: formatBox.currentIndex === Veradin.FragmentExport.FORMAT_OPUS
                     ? ["Ogg Opus (*.opus)"] : ["WAV (*.wav)"]
        onAccepted: fileField.text = root.player.localFile(fileUrl)
    }

    ColumnLayout {
        spacing: 15

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Eksport fragmentu"
            font.bold: true
        }

        GridLayout {
            columns: 2
            columnSpacing: 10
            rowSpacing: 10
            enabled: !root.job.running

            Label { text: "Od" }
            TextField {
                id: fromField
                objectName: "exportFrom"
                Layout.minimumWidth: 200
                placeholderText: "gg:mm:ss, mm:ss lub sekundy"
                Accessible.name: "Początek fragmentu"
                onTextEdited: status.text = ""
                Keys.onReturnPressed: root.start()
                Keys.onEnterPressed: root.start()
            }

            Label { text: "Do" }
            TextField {
                id: toField
                objectName: "exportTo"
                Layout.minimumWidth: 200
                placeholderText: "gg:mm:ss, mm:ss lub sekundy"
                Accessible.name: "Koniec fragmentu"
                onTextEdited: status.text = ""
                Keys.onReturnPressed: root.start()
                Keys.onEnterPressed: root.start()
            }

            Label { text: "Format" }
            ComboBox {
                id: formatBox
                objectName: "exportFormat"
                Layout.minimumWidth: 200
                model: ["WAV", "Ogg Opus"]
                Accessible.name: "Format pliku"
                // Enter on the closed box exports, as in the fields; the box
                // itself would take the key and do nothing.
                Keys.onReturnPressed: popup.visible ? (event.accepted = false) : root.start()
                Keys.onEnterPressed: popup.visible ? (event.accepted = false) : root.start()
                onActivated: fileField.text = root.player.withExportExtension(fileField.text,
                                                                              currentIndex)
            }

            Label { text: "Plik" }
            RowLayout {
                spacing: 5
                TextField {
                    id: fileField
                    objectName: "exportFile"
                    Layout.minimumWidth: 360
                    Accessible.name: "Plik, do którego zapisać fragment"
                    onTextEdited: status.text = ""
                    Keys.onReturnPressed: root.start()
                    Keys.onEnterPressed: root.start()
                }
                Button {
                    objectName: "exportBrowse"
                    text: "Wybierz…"
                    onClicked: saveDialog.open()
                }
            }
        }

        Label {
            Layout.fillWidth: true
            text: "Głośności, wyciszenia i solo kanałów jak w mikserze"
            opacity: 0.7
        }

        ProgressBar {
            objectName: "exportProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: root.job ? root.job.progress : 0
            Accessible.name: "Postęp eksportu"
        }

        Label {
            id: status
            objectName: "exportStatus"
            property bool failure: false
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            visible: text !== ""
            wrapMode: Text.Wrap
            color: failure ? "#FF8A80" : Material.foreground
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            Button {
                id: exportButton
                objectName: "exportButton"
                text: "Eksportuj"
                enabled: !root.job.running
                onClicked: root.start()
            }

            Button {
                objectName: "exportCancelButton"
                text: "Anuluj eksport"
                visible: root.job.running
                onClicked: root.job.cancel()
            }

            Button {
                objectName: "exportCloseButton"
                text: "Zamknij"
                onClicked: root.close()
            }
        }
    }
}
