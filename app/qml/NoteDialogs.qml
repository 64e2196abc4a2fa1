import QtQuick 2.10
import Veradin 1.0 as Veradin

// The dialogs that add and edit a note, and what goes with them: the stamp
// taken when the add dialog opens; a note whose save failed, offered again
// once the failure has been read, so that nothing typed is lost; and, with
// "Pauza podczas pisania adnotacji", playback paused while a note is typed
// and resumed (with the backstep) when its dialog closes.
Item {
    id: root

    property Veradin.Player player
    property bool pauseWhileTyping: false
    readonly property alias addDialog: addDialog
    readonly property alias editDialog: editDialog
    readonly property bool open: addDialog.visible || editDialog.visible

    // A note is about to be added (the list may make room to show it).
    signal adding()

    property var pendingNote: null
    property var failedNote: null
    property bool pausedForTyping: false

    function openAdd(fileIndex) {
        addDialog.fileIndex = fileIndex
        addDialog.hidden = player.annotations.isHiddenFile(fileIndex)
        addDialog.open()
    }

    // The add being made failed: its note waits for reopenFailedNote.
    function keepFailedNote() {
        failedNote = pendingNote
    }

    // Once the failure has been read: the failed note in the add dialog again.
    function reopenFailedNote() {
        if (failedNote !== null)
            openAdd(failedNote.fileIndex)
    }

    // A draft belongs to the hearing it was typed for.
    function clearDraft() {
        addDialog.clearDraft()
    }

    function typingStarts() {
        if (pauseWhileTyping && player.playbackState === Veradin.Player.STATE_PLAYING) {
            pausedForTyping = true
            player.pause()
        }
    }

    function typingEnds() {
        if (pausedForTyping) {
            pausedForTyping = false
            player.play()
        }
    }

    AddAnnotationDialog {
        id: addDialog
        objectName: "addDialog"
        onAboutToShow: {
            // The sound heard now, not at the last refresh of the time display.
            root.player.refreshPlaybackPosition()
            root.typingStarts()
            if (root.failedNote !== null) {
                timestamp = root.failedNote.timestamp
                timestampString = root.failedNote.timestampString
                text = root.failedNote.text
                root.failedNote = null
            } else {
                timestamp = root.player.playbackPosition
                timestampString = root.player.playbackPositionString
            }
        }
        onAccepted: {
            root.adding()
            var rows = root.player.annotations.annotationsModel.count
            root.pendingNote = { "text": text, "timestamp": timestamp,
                                 "timestampString": timestampString, "fileIndex": fileIndex }
            root.player.addAnnotation(timestamp, text, fileIndex)
            root.pendingNote = null
            // The list grows only by an added note.
            if (root.player.annotations.annotationsModel.count > rows)
                clearDraft()
        }
        onClosed: root.typingEnds()
    }

    EditAnnotationDialog {
        id: editDialog
        objectName: "editDialog"
        onAboutToShow: root.typingStarts()
        onClosed: root.typingEnds()
    }
}
