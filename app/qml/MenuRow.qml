import QtQuick 2.10
import QtQuick.Controls 2.3
import Veradin 1.0 as Veradin

// The window's menu row: "Plik" with the recent recordings, "Ustawienia" and
// "Pomoc". The items ask the window for the dialogs they open.
Row {
    id: root

    property var player: null
    property var recentRecordings: null
    readonly property bool menuOpen: fileMenu.visible || helpMenu.visible

    signal openRecordingRequested
    signal openTranscriptRequested
    signal openAnnotationsRequested
    signal printRequested
    signal exportRequested
    signal exportCsvRequested
    signal quitRequested
    signal settingsRequested
    signal aboutRequested
    signal shortcutsRequested

    // Opens and plays a recording of the recent list; a missing one is
    // reported by the list itself.
    function openRecent(index) {
        var url = recentRecordings.take(index)
        if (url.toString() !== "")
            player.openAndPlay(url)
    }

    spacing: 3

    MenuRowButton {
        id: fileButton
        objectName: "fileMenuButton"
        text: "Plik"
        onClicked: fileMenu.open()

        FittingMenu {
            id: fileMenu
            objectName: "fileMenu"
            y: fileButton.height
            // The "Ostatnie nagrania" entry looks like the items above it.
            delegate: HoverMenuItem {}

            HoverMenuItem {
                objectName: "openRecordingItem"
                text: "Otwórz nagranie"
                onTriggered: root.openRecordingRequested()
            }
            HoverMenuItem {
                objectName: "openTranscriptItem"
                text: "Otwórz transkrypcję"
                enabled: root.player.playbackState !== Veradin.Player.STATE_CLOSED
                onTriggered: root.openTranscriptRequested()
            }
            HoverMenuItem {
                objectName: "openAnnotationsItem"
                text: "Otwórz adnotacje"
                enabled: root.player.playbackState !== Veradin.Player.STATE_CLOSED
                onTriggered: root.openAnnotationsRequested()
            }
            HoverMenuItem {
                objectName: "printItem"
                text: "Drukuj adnotacje"
                enabled: root.player.playbackState !== Veradin.Player.STATE_CLOSED
                onTriggered: root.printRequested()
            }
            HoverMenuItem {
                objectName: "exportItem"
                text: "Eksportuj fragment"
                enabled: root.player.playbackState !== Veradin.Player.STATE_CLOSED
                onTriggered: root.exportRequested()
            }
            HoverMenuItem {
                objectName: "exportCsvItem"
                text: "Eksportuj adnotacje do CSV"
                enabled: root.player.playbackState !== Veradin.Player.STATE_CLOSED
                onTriggered: root.exportCsvRequested()
            }
            HoverMenuItem {
                objectName: "quitItem"
                text: "Wyjście"
                onTriggered: root.quitRequested()
            }

            FittingMenu {
                id: recentMenu
                objectName: "recentMenu"
                title: "Ostatnie nagrania"
                enabled: root.recentRecordings.files.length > 0

                Instantiator {
                    model: root.recentRecordings.files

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
                            root.openRecent(index)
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
        onClicked: root.settingsRequested()
    }

    MenuRowButton {
        id: helpButton
        objectName: "helpMenuButton"
        text: "Pomoc"
        onClicked: helpMenu.open()

        FittingMenu {
            id: helpMenu
            objectName: "helpMenu"
            y: helpButton.height

            HoverMenuItem {
                objectName: "aboutItem"
                text: "O programie"
                onTriggered: root.aboutRequested()
            }
            HoverMenuItem {
                objectName: "shortcutsItem"
                text: "Skróty klawiszowe"
                onTriggered: root.shortcutsRequested()
            }
        }
    }
}
