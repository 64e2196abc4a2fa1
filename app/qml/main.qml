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
        onOpenRecordFailed: mainWindow.showFailure(message)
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

    FailureDialog {
        id: failureDialog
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
        nameFilters: ["Pliki nagrań (*.ogg *.oga *.asr)"]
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
