import QtQuick 2.10
import Veradin 1.0 as Veradin

// The dialogs that add and edit a note, and what goes with them: the stamp
// taken when the add dialog opens; a note whose add or edit failed, offered
// again once the failure has been read, so that nothing typed is lost; the
// note edited found again wherever the list moved it meanwhile (files that
// fill in, another program's changes); and, with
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
    property var pendingEdit: null
    property var failedEdit: null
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

    // Once the failure has been read: the failed note in its dialog again.
    function reopenFailedNote() {
        if (failedNote !== null) {
            openAdd(failedNote.fileIndex)
        } else if (failedEdit !== null) {
            var edit = failedEdit
            failedEdit = null
            if (rowOf(edit.note) >= 0)
                editDialog.edit(edit.note, edit.text)
        }
    }

    // The row of the note edited now: where it was, or wherever it moved;
    // -1 when it is gone.
    function rowOf(note) {
        if (note === null)
            return -1
        var model = player.annotations.annotationsModel
        var same = function (row) {
            var entry = model.get(row)
            return entry.fileName === note.fileName && entry.timeValue === note.timeValue
                    && entry.text === note.text
        }
        if (note.row >= 0 && note.row < model.count && same(note.row))
            return note.row
        for (var row = 0; row < model.count; ++row) {
            if (same(row))
                return row
        }
        return -1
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
        onAccepted: {
            var row = root.rowOf(note)
            if (row < 0)
                return
            root.pendingEdit = { "note": note, "text": text }
            root.player.editAnnotation(row, text)
            root.pendingEdit = null
        }
        onRemoved: {
            var row = root.rowOf(note)
            if (row >= 0)
                root.player.removeAnnotation(row)
        }
        onClosed: root.typingEnds()
    }

    // An edit that could not be saved waits for reopenFailedNote.
    Connections {
        target: root.player ? root.player.annotations : null
        function onSaveFileFailed(fileName, errorText) {
            if (root.pendingEdit !== null)
                root.failedEdit = root.pendingEdit
        }
    }
}
