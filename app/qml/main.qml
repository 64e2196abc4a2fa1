import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import QtQuick.Window 2.10
import Veradin 1.0 as Veradin

ApplicationWindow {
    id: mainWindow

    // Keys belong to an open menu or dialog, or to the text field being typed in.
    readonly property bool popupOpen: menuRow.menuOpen || failureDialog.visible
                                      || quitDialog.visible || aboutDialog.visible || noteDialogs.open
                                      || filterDialog.visible
                                      || mixerDialog.visible || settingsDialog.visible
                                      || shortcutsDialog.visible || goToDialog.visible
                                      || exportDialog.visible
                                      || noNotesFileDialog.visible
    readonly property bool textFocused: activeFocusItem !== null
                                        && activeFocusItem.cursorPosition !== undefined

    function showFailure(text) {
        failureDialog.text = text
        failureDialog.open()
    }

    function showAnnotationFailure(text, message) {
        showFailure(message !== "" ? text + ": " + message : text)
    }

    title: player.recordingName !== "" ? player.recordingName + " — Veradin Player" : "Veradin Player"
    width: 1000
    height: 700
    // Every control stays usable down to this size, at the font size chosen.
    minimumWidth: Math.max(740, transport.implicitWidth + 6)
    minimumHeight: 480
    visible: true
    font.pointSize: settingsDialog.fontSize

    onClosing: {
        close.accepted = false
        quitDialog.open()
    }

    WindowPlacement {
        id: placement
        window: mainWindow
    }
    Component.onCompleted: placement.place()

    QtObject {
        id: theme
        property color backgroundColor: "transparent"
        property color menuBackground: "#555"
        property color menuBackgroundSelected: "#888"
        property color scrollBarPressed: "#DDD"
        property color scrollBarNotPressed: "#BBB"
    }

    Veradin.Player {
        id: player
        objectName: "player"
        phraseMaxLength: phraseMaxLengthVar
        resumeBackstep: settingsDialog.resumeBackstep
        onOpenRecordFailed: mainWindow.showFailure(message)
        onPrintFailed: mainWindow.showAnnotationFailure("Nie udało się wydrukować adnotacji", message)
        onExportAnnotationsFailed: mainWindow.showFailure(message)
        onRecordingOpened: {
            recentRecordings.add(fileName)
            // A draft of a note belongs to the hearing it was typed for.
            noteDialogs.clearDraft()
        }
    }

    Veradin.RecentRecordings {
        id: recentRecordings
        objectName: "recentRecordings"
        onMissingRecording: mainWindow.showFailure(message)
    }

    Veradin.ShortcutKeys {
        id: shortcutKeys
        objectName: "shortcutKeys"
    }

    WindowShortcuts {
        id: windowShortcuts
        player: player
        keys: shortcutKeys
        replaySeconds: settingsDialog.replaySeconds
        active: !mainWindow.popupOpen && !mainWindow.textFocused
        onOpenRecordingRequested: fileDialogs.openRecording()
        onAddRequested: {
            if (panel.fileBox.count > 0)
                noteDialogs.openAdd(panel.fileBox.currentIndex)
            else
                noNotesFileDialog.open()
        }
        onGoToRequested: goToDialog.open()
        onSearchRequested: panel.focusSearch()
        onPrintRequested: fileDialogs.printAnnotations()
        onMuteRequested: transport.volume.toggleMute()
        onHelpRequested: shortcutsDialog.open()
    }

    Connections {
        target: player.annotations
        function onAddAnnotationFailed(message) {
            noteDialogs.keepFailedNote()
            mainWindow.showAnnotationFailure("Nie udało się dodać adnotacji", message)
        }
        function onSaveFileFailed(fileName, errorText) {
            mainWindow.showAnnotationFailure("Nie udało się zapisać adnotacji", errorText)
        }
        function onCreateAnnotationFileFailed(message) {
            mainWindow.showAnnotationFailure("Nie udało się stworzyć pliku adnotacji", message)
        }
        function onLoadAnnotationsFailed(message) {
            mainWindow.showAnnotationFailure("Nie udało się otworzyć pliku adnotacji", message)
        }
    }

    header: MenuRow {
        id: menuRow
        objectName: "menuRow"
        player: player
        recentRecordings: recentRecordings
        onOpenRecordingRequested: fileDialogs.openRecording()
        onOpenTranscriptRequested: fileDialogs.openTranscript()
        onOpenAnnotationsRequested: fileDialogs.openAnnotations()
        onPrintRequested: fileDialogs.printAnnotations()
        onExportRequested: exportDialog.open()
        onExportCsvRequested: fileDialogs.exportCsv()
        onQuitRequested: quitDialog.open()
        onSettingsRequested: settingsDialog.open()
        onAboutRequested: aboutDialog.open()
        onShortcutsRequested: shortcutsDialog.open()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 3
        spacing: 3

        ThinSplitView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: Qt.Horizontal

            VideoArea {
                id: videoArea
                objectName: "videoArea"
                Layout.fillWidth: true
                color: theme.backgroundColor
                player: player

                SpeakingStrip {
                    objectName: "speakingStrip"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 3
                    mixer: player.mixer
                    visible: player.playbackState !== Veradin.Player.STATE_CLOSED
                             && player.mixer.model.length > 0
                }
            }

            Annotations {
                id: panel
                objectName: "annotationPanel"
                Layout.minimumWidth: 550
                height: parent.height
                player: player
                editDialog: noteDialogs.editDialog
                onAddRequested: noteDialogs.openAdd(fileIndex)
                onFilterRequested: filterDialog.open()
                onOpenAnnotationsRequested: fileDialogs.openAnnotations()
                onCreateAnnotationsRequested: fileDialogs.createAnnotations()
                onOpenTranscriptRequested: fileDialogs.openTranscript()
            }
        }

        Player {
            id: transport
            objectName: "transportBar"
            Layout.fillWidth: true
            Layout.minimumWidth: 640
            player: player
            onOpenRecordingRequested: fileDialogs.openRecording()
            onMixerRequested: mixerDialog.open()
        }
    }

    FocusFrame {
        objectName: "focusFrame"
        focusItem: mainWindow.activeFocusItem
    }

    // Files dropped anywhere on the window.
    FileDropArea {
        objectName: "dropArea"
        anchors.fill: parent
        player: player
    }

    FailureDialog {
        id: failureDialog
        objectName: "failureDialog"
        onClosed: noteDialogs.reopenFailedNote()
    }

    ShortcutsDialog {
        id: shortcutsDialog
        objectName: "shortcutsDialog"
        shortcuts: windowShortcuts.shortcuts.concat(windowShortcuts.listedKeys)
    }

    QuitDialog {
        id: quitDialog
        objectName: "quitDialog"
    }

    AboutDialog {
        id: aboutDialog
        objectName: "aboutDialog"
        version: vdnVersion
    }

    NoteDialogs {
        id: noteDialogs
        objectName: "noteDialogs"
        player: player
        pauseWhileTyping: settingsDialog.pauseWhileTyping
        onAdding: panel.showNextNewEntry()
    }

    ExportDialog {
        id: exportDialog
        objectName: "exportDialog"
        player: player
    }

    GoToDialog {
        id: goToDialog
        objectName: "goToDialog"
        player: player
    }

    NoNotesFileDialog {
        id: noNotesFileDialog
        objectName: "noNotesFileDialog"
        onCreateRequested: fileDialogs.createAnnotations()
        onOpenRequested: fileDialogs.openAnnotations()
    }

    FilterDialog {
        id: filterDialog
        objectName: "filterDialog"
        fileList: player.annotations.filterNames
        annotations: player.annotations
    }

    MixerDialog {
        id: mixerDialog
        objectName: "mixerDialog"
        mixer: player.mixer
    }

    SettingsDialog {
        id: settingsDialog
        objectName: "settingsDialog"
        keys: shortcutKeys
        onAccepted: {
            player.annotations.timeDelta(annotationTimeDelta)
            close()
        }
    }

    FileDialogs {
        id: fileDialogs
        objectName: "fileDialogs"
        player: player
    }
}
