import QtQuick 2.10
import Veradin 1.0 as Veradin

// The window's keyboard shortcuts, also listed in the shortcuts dialog. The
// player's keys act here; the others ask the window.
Item {
    id: root

    property var player: null
    // Keys typed into a text field or a dialog belong there, so shortcuts
    // wait meanwhile.
    property bool active: true
    // A control chosen with the keyboard takes Space itself (a button presses).
    property bool controlFocused: false
    readonly property bool playing: player.playbackState === Veradin.Player.STATE_PLAYING
    readonly property bool recordingOpen: player.playbackState !== Veradin.Player.STATE_CLOSED

    readonly property var shortcuts: [
        { sequence: "Space", keys: "Spacja", text: "Odtwarzanie / pauza" },
        { sequence: "Left", keys: "←", text: "Przewiń w tył o 10 s" },
        { sequence: "Right", keys: "→", text: "Przewiń do przodu o 10 s" },
        { sequence: "Shift+Left", keys: "Shift+←", text: "Przewiń w tył o 2 s" },
        { sequence: "Shift+Right", keys: "Shift+→", text: "Przewiń do przodu o 2 s" },
        { sequence: "Ctrl+O", keys: "Ctrl+O", text: "Otwórz nagranie" },
        { sequence: "Ctrl+N", keys: "Ctrl+N", text: "Dodaj adnotację w bieżącym momencie" },
        { sequence: "Ctrl+F", keys: "Ctrl+F", text: "Szukaj w adnotacjach" },
        { sequence: "Ctrl+P", keys: "Ctrl+P", text: "Drukuj adnotacje" },
        { sequence: "1", keys: "1", text: "Szybkość x0.5" },
        { sequence: "2", keys: "2", text: "Szybkość x1" },
        { sequence: "3", keys: "3", text: "Szybkość x2" },
        { sequence: "M", keys: "M", text: "Wycisz / włącz dźwięk" },
        { sequence: "F1", keys: "F1", text: "Skróty klawiszowe" }
    ]
    // Handled by the dialogs and the search field themselves; listed only.
    readonly property var listedKeys: [
        { keys: "Esc", text: "Zamknij otwarte okno" },
        { keys: "Tab / Shift+Tab", text: "Następna / poprzednia kontrolka" },
        { keys: "Enter", text: "Przycisk wybrany lub domyślny okna dialogowego" },
        { keys: "Ctrl+Enter", text: "Zatwierdź adnotację (w treści adnotacji)" },
        { keys: "Enter / Shift+Enter", text: "Następne / poprzednie wyszukane (w polu wyszukiwania)" }
    ]

    signal openRecordingRequested
    signal addRequested
    signal searchRequested
    signal printRequested
    signal muteRequested
    signal helpRequested

    function run(sequence) {
        switch (sequence) {
        case "Space":
            playing ? player.pause() : player.play()
            break
        case "Left":
            player.rewind()
            break
        case "Right":
            player.ffw()
            break
        case "Shift+Left":
            player.skip(-2000)
            break
        case "Shift+Right":
            player.skip(2000)
            break
        case "Ctrl+O":
            openRecordingRequested()
            break
        case "Ctrl+N":
            addRequested()
            break
        case "Ctrl+F":
            searchRequested()
            break
        case "Ctrl+P":
            if (recordingOpen)
                printRequested()
            break
        case "1":
        case "2":
        case "3":
            // The speed box is used only while playing; so are its keys.
            if (playing)
                player.setSpeed(Number(sequence) - 1)
            break
        case "M":
            muteRequested()
            break
        case "F1":
            helpRequested()
            break
        }
    }

    Instantiator {
        model: root.shortcuts

        Shortcut {
            sequence: modelData.sequence
            enabled: root.active && !(modelData.sequence === "Space" && root.controlFocused)
            onActivated: root.run(modelData.sequence)
        }
    }
}
