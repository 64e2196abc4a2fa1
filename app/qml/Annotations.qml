import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Veradin 1.0 as Veradin

// The annotation panel: the merged list, the custom files and their buttons.
Rectangle {
    id: root

    property var player: null
    property var editDialog: null
    readonly property alias list: list
    readonly property alias fileBox: fileBox
    readonly property alias search: search
    readonly property alias searchField: searchField
    // While playing, the list keeps the statement being spoken in view;
    // scrolling by hand suspends it until the "Bieżące" button.
    property bool following: true

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }

    // Brings the statement being spoken into view.
    function followPlayback() {
        if (list.model.spokenRow >= 0)
            list.positionViewAtIndex(list.model.spokenRow, ListView.Contain)
    }

    function resumeFollowing() {
        following = true
        followPlayback()
    }

    signal addRequested(int fileIndex)
    signal filterRequested
    signal openAnnotationsRequested
    signal createAnnotationsRequested
    signal openTranscriptRequested

    // After the next insertion into the list, bring its first new row into view.
    function showNextNewEntry() {
        list.showNewEntry = true
    }

    implicitWidth: 550
    color: "transparent"

    Connections {
        target: root.player
        enabled: root.following && root.player.playbackState === Veradin.Player.STATE_PLAYING
        function onPlaybackPositionChanged() {
            root.followPlayback()
        }
    }

    // The spoken row also moves when rows are inserted or removed above it,
    // with no new position; once the list has laid out the change.
    Connections {
        target: list.model
        enabled: root.following && root.player.playbackState === Veradin.Player.STATE_PLAYING
        function onSpokenRowChanged() {
            Qt.callLater(root.followPlayback)
        }
    }

    Veradin.AnnotationSearch {
        id: search
        model: list.model
        query: searchField.text
        onJumpRequested: root.player.seek(position)
        onCurrentChanged: {
            if (currentIndex >= 0) {
                root.following = false
                list.positionViewAtIndex(currentIndex, ListView.Contain)
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 3
        spacing: 5

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Lista adnotacji:"
        }

        RowLayout {
            Layout.fillWidth: true

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "Szukaj w adnotacjach"
                selectByMouse: true
                Accessible.name: placeholderText
                Accessible.description: "Enter: następne wyszukane, Shift+Enter: poprzednie"
                Keys.onReturnPressed: search.enter((event.modifiers & Qt.ShiftModifier) !== 0)
                Keys.onEnterPressed: search.enter((event.modifiers & Qt.ShiftModifier) !== 0)
                // Esc clears the words, then hands the keys back to the window's shortcuts.
                Keys.onEscapePressed: {
                    if (text !== "")
                        text = ""
                    else
                        root.forceActiveFocus()
                }
            }

            Label {
                objectName: "searchCount"
                text: search.countText
            }

            IconButton {
                objectName: "followButton"
                iconName: "play_arrow"
                text: "Bieżące"
                toolTipText: "Pokazuj bieżącą wypowiedź transkrypcji"
                visible: !root.following
                onClicked: root.resumeFollowing()
            }
        }

        PlainListView {
            id: list
            objectName: "annotationList"

            property bool showNewEntry: false

            Layout.fillWidth: true
            Layout.fillHeight: true
            model: root.player.annotations.annotationsModel
            // Scrolling by hand (drag, wheel, scroll bar) stops following.
            onMovementStarted: root.following = false

            Connections {
                target: list.model
                function onRowsInserted(parent, first, last) {
                    if (list.showNewEntry) {
                        list.showNewEntry = false
                        // Once the list has taken the new rows in.
                        Qt.callLater(function () {
                            list.positionViewAtIndex(first, ListView.Contain)
                        })
                    }
                }
            }

            Connections {
                target: list.ScrollBar.vertical
                function onPressedChanged() {
                    if (list.ScrollBar.vertical.pressed)
                        root.following = false
                }
            }

            delegate: AnnotationDelegate {
                width: ListView.view.width
                entry: model
                entryIndex: index
                player: root.player
                editDialog: root.editDialog
            }
        }

        SimpleFrame {
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent

                ComboBox {
                    id: fileBox
                    objectName: "customFileBox"
                    Accessible.name: "Plik adnotacji"
                    Layout.fillWidth: true
                    model: root.player.annotations.customAnnotationFileLabels
                    enabled: count > 0

                    // A file just created or opened is the one notes go to,
                    // else the one the user chose. Set once the box has taken
                    // its new list: taking it resets the box's choice.
                    property int knownCount: 0
                    property int chosen: 0
                    onActivated: chosen = index
                    onModelChanged: Qt.callLater(keepChoice)
                    function keepChoice() {
                        if (count > knownCount)
                            chosen = count - 1
                        knownCount = count
                        currentIndex = Math.min(chosen, count - 1)
                    }

                    contentItem: Label {
                        leftPadding: 12
                        rightPadding: fileBox.indicator.width + 12
                        text: fileBox.displayText
                        elide: Text.ElideLeft
                        verticalAlignment: Text.AlignVCenter
                    }

                    FontMetrics {
                        id: metrics
                        font: fileBox.font
                    }

                    // Width of the widest entry: its text and the entry's side padding.
                    function widestItem() {
                        var widest = 0
                        for (var i = 0; i < count; ++i)
                            widest = Math.max(widest, metrics.advanceWidth(textAt(i)) + 32)
                        return widest
                    }

                    popup.x: fileBox.width - popup.width
                    popup.y: fileBox.height
                    popup.width: Math.max(fileBox.width, widestItem() + 24)
                    popup.topMargin: 3
                    popup.bottomMargin: 3
                    popup.height: Math.min(ApplicationWindow.window ? ApplicationWindow.window.height - 6 : 0,
                                           popup.contentItem.implicitHeight + 30)
                }

                RowLayout {
                    Layout.fillWidth: true

                    IconButton {
                        objectName: "addButton"
                        Layout.fillWidth: true
                        iconName: "add_box"
                        text: "Dodaj adnotacje"
                        toolTipText: "Dodaj adnotacje do wybranego pliku"
                        enabled: fileBox.count > 0
                        onClicked: root.addRequested(fileBox.currentIndex)
                    }

                    IconButton {
                        objectName: "filterButton"
                        Layout.fillWidth: true
                        iconName: "filter_list"
                        text: "Filtruj adnotacje"
                        toolTipText: "Filtruj widoczne adnotacje"
                        onClicked: root.filterRequested()
                    }

                    IconButton {
                        objectName: "closeFileButton"
                        Layout.fillWidth: true
                        iconName: "close"
                        text: "Zamknij plik"
                        toolTipText: "Zamknij wybrany plik adnotacji"
                        enabled: fileBox.count > 0
                        onClicked: root.player.closeAnnotationFile(fileBox.currentIndex)
                    }
                }
            }
        }

        SimpleFrame {
            objectName: "fileButtons"
            Layout.fillWidth: true
            enabled: root.player.playbackState !== Veradin.Player.STATE_CLOSED

            RowLayout {
                anchors.fill: parent

                IconButton {
                    objectName: "openAnnotationsButton"
                    Layout.fillWidth: true
                    iconName: "file_document"
                    text: "Otwórz adnotacje"
                    toolTipText: "Otwórz plik z adnotacjami"
                    onClicked: root.openAnnotationsRequested()
                }

                IconButton {
                    objectName: "createAnnotationsButton"
                    Layout.fillWidth: true
                    iconName: "file_plus"
                    text: "Stwórz adnotacje"
                    toolTipText: "Utwórz nowy plik adnotacji"
                    onClicked: root.createAnnotationsRequested()
                }

                IconButton {
                    objectName: "openTranscriptButton"
                    Layout.fillWidth: true
                    iconName: "file_xml"
                    text: "Otwórz transkrypcję"
                    toolTipText: "Otwórz plik z transkrypcją"
                    onClicked: root.openTranscriptRequested()
                }
            }
        }
    }
}
