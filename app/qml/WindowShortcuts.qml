import QtQuick 2.10
import Veradin 1.0 as Veradin

// The window's keyboard shortcuts, each action on the key the user gave it in
// the settings (or its default), also listed in the shortcuts dialog. The
// player's keys act here; the others ask the window.
Item {
    id: root

    property var player: null
    property var keys: null
    // Keys typed into a text field or a dialog belong there, so shortcuts
    // wait meanwhile.
    property bool active: true
    // Seconds the replay key goes back.
    property int replaySeconds: 5
    readonly property bool playing: player.playbackState === Veradin.Player.STATE_PLAYING
    readonly property bool recordingOpen: player.playbackState !== Veradin.Player.STATE_CLOSED

    // Entries {keys, text} of the shortcuts dialog.
    readonly property var shortcuts: keys.actions
    // Handled by the dialogs and the controls themselves; listed only.
    readonly property var listedKeys: [
        { keys: "Esc", text: "Zamknij otwarte okno" },
        { keys: "Tab / Shift+Tab", text: "Następna / poprzednia kontrolka" },
        { keys: "Enter", text: "Naciśnij wybraną kontrolkę lub domyślny przycisk okna dialogowego" },
        { keys: "Ctrl+Enter", text: "Zatwierdź adnotację (w treści adnotacji)" },
        { keys: "Enter / Shift+Enter", text: "Następne / poprzednie wyszukane (w polu wyszukiwania)" }
    ]

    signal openRecordingRequested
    signal addRequested
    signal searchRequested
    signal printRequested
    signal muteRequested
    signal helpRequested
    signal goToRequested

    function run(action) {
        switch (action) {
        case "playPause":
            playing ? player.pause() : player.play()
            break
        case "back10":
            player.rewind()
            break
        case "forward10":
            player.ffw()
            break
        case "back2":
            player.skip(-2000)
            break
        case "forward2":
            player.skip(2000)
            break
        case "replay":
            player.replay(replaySeconds)
            break
        case "loop":
            player.markLoop()
            break
        case "goTo":
            if (recordingOpen)
                goToRequested()
            break
        case "nextEntry":
            player.jumpToEntry(1)
            break
        case "previousEntry":
            player.jumpToEntry(-1)
            break
        case "openRecording":
            openRecordingRequested()
            break
        case "addNote":
            if (recordingOpen)
                addRequested()
            break
        case "search":
            searchRequested()
            break
        case "print":
            if (recordingOpen)
                printRequested()
            break
        case "speedHalf":
        case "speedNormal":
        case "speedDouble":
            // Chosen while paused too: it applies when playing resumes.
            if (recordingOpen)
                player.setSpeed(["speedHalf", "speedNormal", "speedDouble"].indexOf(action))
            break
        case "mute":
            muteRequested()
            break
        case "help":
            helpRequested()
            break
        }
    }

    Instantiator {
        model: root.keys.actions

        Shortcut {
            sequence: modelData.sequence
            enabled: root.active && (root.recordingOpen || modelData.id === "openRecording"
                                     || modelData.id === "search" || modelData.id === "mute"
                                     || modelData.id === "help")
            onActivated: root.run(modelData.id)
        }
    }
}
