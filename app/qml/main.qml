import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import QtQuick.Window 2.10
import QtQuick.Dialogs 1.2
import QtMultimedia 5.5
import Veradin 1.0 as Veradin

ApplicationWindow {
    id: mainWindow

    // The program's arguments; the first one not starting with "-" is played.
    property var commandLine: Qt.application.arguments

    readonly property alias player: player
    readonly property alias panel: panel
    readonly property alias transport: transport
    readonly property alias fileMenu: fileMenu
    readonly property alias failureDialog: failureDialog
    readonly property alias quitDialog: quitDialog
    readonly property alias aboutDialog: aboutDialog
    readonly property alias addDialog: addDialog
    readonly property alias editDialog: editDialog
    readonly property alias filterDialog: filterDialog
    readonly property alias mixerDialog: mixerDialog
    readonly property alias settingsDialog: settingsDialog
    readonly property alias shortcutsDialog: shortcutsDialog
    readonly property alias recordingDialog: recordingDialog
    readonly property alias recentRecordings: recentRecordings
    readonly property alias recentMenu: recentMenu
    readonly property alias helpMenu: helpMenu
    readonly property alias focusFrame: focusFrame

    // Keyboard shortcuts, also listed in the shortcuts dialog. Keys typed into
    // a text field or a dialog belong there, so shortcuts wait meanwhile.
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

    function runShortcut(sequence) {
        switch (sequence) {
        case "Space":
            transport.playing ? player.pause() : player.play()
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
            openFileDialog(recordingDialog)
            break
        case "Ctrl+N":
            if (panel.fileBox.count > 0)
                openAddDialog(panel.fileBox.currentIndex)
            break
        case "Ctrl+F":
            panel.focusSearch()
            break
        case "Ctrl+P":
            if (recordingOpen)
                openFileDialog(pdfDialog)
            break
        case "1":
        case "2":
        case "3":
            // The speed box is used only while playing; so are its keys.
            if (transport.playing)
                player.setSpeed(Number(sequence) - 1)
            break
        case "M":
            transport.volume.toggleMute()
            break
        case "F1":
            shortcutsDialog.open()
            break
        }
    }
    // Handled by the dialogs and the search field themselves; listed only.
    readonly property var listedKeys: [
        { keys: "Esc", text: "Zamknij otwarte okno" },
        { keys: "Tab / Shift+Tab", text: "Następna / poprzednia kontrolka" },
        { keys: "Enter", text: "Przycisk wybrany lub domyślny okna dialogowego" },
        { keys: "Ctrl+Enter", text: "Zatwierdź adnotację (w treści adnotacji)" },
        { keys: "Enter / Shift+Enter", text: "Następne / poprzednie wyszukane (w polu wyszukiwania)" }
    ]
    readonly property bool recordingOpen: player.playbackState !== Veradin.Player.STATE_CLOSED
    readonly property bool popupOpen: fileMenu.visible || helpMenu.visible || failureDialog.visible
                                      || quitDialog.visible || aboutDialog.visible || addDialog.visible
                                      || editDialog.visible || filterDialog.visible
                                      || mixerDialog.visible || settingsDialog.visible
                                      || shortcutsDialog.visible
    readonly property bool textFocused: activeFocusItem !== null
                                        && activeFocusItem.cursorPosition !== undefined
    readonly property bool shortcutsActive: !popupOpen && !textFocused
    // A control chosen with the keyboard takes Space itself (a button presses).
    readonly property bool controlFocused: activeFocusItem !== null && activeFocusItem.visualFocus === true

    // A file dropped on the window opens as its menu item would; annotation
    // and transcript files need an open recording. False when not opened.
    function openDroppedFile(url) {
        var kind = fileKinds.kindOf(url)
        if (kind === Veradin.FileKinds.KIND_RECORDING) {
            player.openRecord(url)
            player.play()
            return true
        }
        if (!recordingOpen)
            return false
        if (kind === Veradin.FileKinds.KIND_ANNOTATIONS) {
            player.openAnnotationFile(url)
            return true
        }
        if (kind === Veradin.FileKinds.KIND_TRANSCRIPT) {
            player.openTranscriptFile(url)
            return true
        }
        return false
    }

    function openRecent(index) {
        var fileName = recentRecordings.take(index)
        if (fileName !== "") {
            player.openFile(fileName)
            player.play()
        }
    }

    function showFailure(text) {
        failureDialog.text = text
        failureDialog.open()
    }

    function showAnnotationFailure(text, message) {
        showFailure(message !== "" ? text + ": " + message : text)
    }

    // A folder URL for a local directory path (either separator).
    function folderUrl(directory) {
        var path = directory.replace(/\\/g, "/")
        return (path.charAt(0) === "/" ? "file://" : "file:///") + path
    }

    // File dialogs start in the directory of the last recording opened. The
    // widget dialog takes a folder only once it exists, hence after open().
    function openFileDialog(dialog) {
        dialog.open()
        if (player.lastLoadedDir !== "")
            dialog.folder = folderUrl(player.lastLoadedDir)
    }

    function openAddDialog(fileIndex) {
        addDialog.fileIndex = fileIndex
        addDialog.hidden = player.annotations.isHiddenFile(fileIndex)
        addDialog.open()
    }

    title: "Veradin Player"
    width: 1000
    height: 700
    minimumWidth: 740
    minimumHeight: 480
    visible: true
    font.pointSize: settingsDialog.fontSize

    onClosing: {
        close.accepted = false
        quitDialog.open()
    }

    Component.onCompleted: {
        if (Screen.width < width || Screen.height < height) {
            showMaximized()
        } else {
            x = (Screen.width - width) / 2
            y = (Screen.height - height) / 2
        }
        for (var i = 1; i < commandLine.length; ++i) {
            if (commandLine[i].charAt(0) !== "-") {
                player.openFile(commandLine[i])
                player.play()
                break
            }
        }
    }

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
        phraseMaxLength: phraseMaxLengthVar
        resumeBackstep: settingsDialog.resumeBackstep
        onOpenRecordFailed: mainWindow.showFailure(message)
        onRecordingOpened: recentRecordings.add(fileName)
    }

    Veradin.RecentRecordings {
        id: recentRecordings
        onMissingRecording: mainWindow.showFailure(message)
    }

    Veradin.FileKinds {
        id: fileKinds
    }

    Instantiator {
        model: mainWindow.shortcuts

        Shortcut {
            sequence: modelData.sequence
            enabled: mainWindow.shortcutsActive
                     && !(modelData.sequence === "Space" && mainWindow.controlFocused)
            onActivated: mainWindow.runShortcut(modelData.sequence)
        }
    }

    Connections {
        target: player.annotations
        function onAddAnnotationFailed(message) {
            mainWindow.showAnnotationFailure("Nie udało się dodać adnotacji", message)
        }
        function onCreateAnnotationFileFailed(message) {
            mainWindow.showAnnotationFailure("Nie udało się stworzyć pliku adnotacji", message)
        }
        function onLoadAnnotationsFailed(message) {
            mainWindow.showAnnotationFailure("Nie udało się otworzyć pliku adnotacji", message)
        }
    }

    header: Row {
        spacing: 3

        MenuRowButton {
            id: fileButton
            objectName: "fileMenuButton"
            text: "Plik"
            onClicked: fileMenu.open()

            Menu {
                id: fileMenu
                y: fileButton.height
                // The "Ostatnie nagrania" entry looks like the items above it.
                delegate: HoverMenuItem {}

                HoverMenuItem {
                    objectName: "openRecordingItem"
                    text: "Otwórz nagranie"
                    onTriggered: mainWindow.openFileDialog(recordingDialog)
                }
                HoverMenuItem {
                    objectName: "openTranscriptItem"
                    text: "Otwórz transkrypcję"
                    enabled: player.playbackState !== Veradin.Player.STATE_CLOSED
                    onTriggered: mainWindow.openFileDialog(transcriptDialog)
                }
                HoverMenuItem {
                    objectName: "openAnnotationsItem"
                    text: "Otwórz adnotacje"
                    enabled: player.playbackState !== Veradin.Player.STATE_CLOSED
                    onTriggered: mainWindow.openFileDialog(annotationFileDialog)
                }
                HoverMenuItem {
                    objectName: "printItem"
                    text: "Drukuj adnotacje"
                    enabled: player.playbackState !== Veradin.Player.STATE_CLOSED
                    onTriggered: mainWindow.openFileDialog(pdfDialog)
                }
                HoverMenuItem {
                    objectName: "quitItem"
                    text: "Wyjście"
                    onTriggered: quitDialog.open()
                }

                Menu {
                    id: recentMenu
                    objectName: "recentMenu"
                    title: "Ostatnie nagrania"
                    enabled: recentRecordings.files.length > 0

                    Instantiator {
                        model: recentRecordings.files

                        HoverMenuItem {
                            id: recentItem
                            text: modelData
                            // A file name is shown as written, never as markup.
                            contentItem: Label {
                                leftPadding: recentItem.leftPadding
                                text: recentItem.text
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                verticalAlignment: Text.AlignVCenter
                            }
                            onTriggered: {
                                fileMenu.close()
                                mainWindow.openRecent(index)
                            }
                        }

                        onObjectAdded: recentMenu.insertItem(index, object)
                        onObjectRemoved: recentMenu.removeItem(object)
                    }
                }
            }
        }

        MenuRowButton {
            objectName: "settingsMenuButton"
            text: "Ustawienia"
            onClicked: settingsDialog.open()
        }

        MenuRowButton {
            id: helpButton
            objectName: "helpMenuButton"
            text: "Pomoc"
            onClicked: helpMenu.open()

            Menu {
                id: helpMenu
                y: helpButton.height

                HoverMenuItem {
                    objectName: "aboutItem"
                    text: "O programie"
                    onTriggered: aboutDialog.open()
                }
                HoverMenuItem {
                    objectName: "shortcutsItem"
                    text: "Skróty klawiszowe"
                    onTriggered: shortcutsDialog.open()
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 3
        spacing: 3

        ThinSplitView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: Qt.Horizontal

            Rectangle {
                id: videoArea
                objectName: "videoArea"
                Layout.fillWidth: true
                Layout.minimumWidth: programIcon.implicitWidth + 6
                Layout.minimumHeight: programIcon.implicitHeight + 6
                color: theme.backgroundColor

                Image {
                    id: programIcon
                    anchors.centerIn: parent
                    source: "qrc:/icons/veradin-player.png"
                    visible: player.playbackState !== Veradin.Player.STATE_PLAYING
                }

                VideoOutput {
                    objectName: "videoOutput"
                    anchors.fill: parent
                    anchors.margins: 3
                    source: player.videoSource
                }
            }

            Annotations {
                id: panel
                objectName: "annotationPanel"
                Layout.minimumWidth: 550
                height: parent.height
                player: player
                editDialog: editDialog
                onAddRequested: mainWindow.openAddDialog(fileIndex)
                onFilterRequested: filterDialog.open()
                onOpenAnnotationsRequested: mainWindow.openFileDialog(annotationFileDialog)
                onCreateAnnotationsRequested: mainWindow.openFileDialog(newAnnotationFileDialog)
                onOpenTranscriptRequested: mainWindow.openFileDialog(transcriptDialog)
            }
        }

        Player {
            id: transport
            objectName: "transportBar"
            Layout.fillWidth: true
            Layout.minimumWidth: 640
            player: player
            onOpenRecordingRequested: mainWindow.openFileDialog(recordingDialog)
            onMixerRequested: mixerDialog.open()
        }
    }

    FocusFrame {
        id: focusFrame
        objectName: "focusFrame"
        focusItem: mainWindow.activeFocusItem
    }

    // Files dropped anywhere on the window.
    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onDropped: {
            if (drop.hasUrls && mainWindow.openDroppedFile(drop.urls[0]))
                drop.accept(Qt.CopyAction)
        }
    }

    FailureDialog {
        id: failureDialog
    }

    ShortcutsDialog {
        id: shortcutsDialog
        shortcuts: mainWindow.shortcuts.concat(mainWindow.listedKeys)
    }

    QuitDialog {
        id: quitDialog
    }

    AboutDialog {
        id: aboutDialog
        version: vdnVersion
    }

    AddAnnotationDialog {
        id: addDialog
        onAboutToShow: {
            // The sound heard now, not at the last refresh of the time display.
            player.refreshPlaybackPosition()
            timestamp = player.playbackPosition
            timestampString = player.playbackPositionString
        }
        onAccepted: {
            panel.showNextNewEntry()
            player.addAnnotation(timestamp, text, fileIndex)
        }
    }

    EditAnnotationDialog {
        id: editDialog
    }

    FilterDialog {
        id: filterDialog
        fileList: player.annotations.filterNames
        annotations: player.annotations
    }

    MixerDialog {
        id: mixerDialog
        mixer: player.mixer
    }

    SettingsDialog {
        id: settingsDialog
        onAccepted: {
            player.annotations.timeDelta(annotationTimeDelta)
            close()
        }
    }

    FileDialog {
        id: recordingDialog
        title: "Proszę wybrać plik nagrania"
        nameFilters: ["Pliki nagrań (*.ogg *.oga *.asr)", "Matroska i WebM (*.mka *.mkv *.webm)",
            "Wszystkie pliki (*)"]
        selectExisting: true
        onAccepted: {
            player.openRecord(fileUrl)
            player.play()
        }
    }

    FileDialog {
        id: newAnnotationFileDialog
        title: "Stwórz nowy plik adnotacji"
        nameFilters: ["Pliki adnotacji (*.xml)"]
        selectExisting: false
        onAccepted: player.createAnnotationFile(fileUrl)
    }

    FileDialog {
        id: annotationFileDialog
        title: "Proszę wybrać plik adnotacji"
        nameFilters: ["Pliki adnotacji (*.xml)"]
        selectExisting: true
        onAccepted: player.openAnnotationFile(fileUrl)
    }

    FileDialog {
        id: transcriptDialog
        title: "Proszę wybrać plik transkrypcji"
        nameFilters: ["Pliki transkrypcji (*.xml)"]
        selectExisting: true
        onAccepted: player.openTranscriptFile(fileUrl)
    }

    FileDialog {
        id: pdfDialog
        title: "Proszę wybrać plik PDF do zapisu adnotacji"
        nameFilters: ["PDF (*.pdf)"]
        selectExisting: false
        onAccepted: player.printAnnotations(fileUrl)
    }
}
