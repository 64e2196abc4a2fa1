import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Qt.labs.settings 1.0

// The font size, the resume backstep, the replay's length, pausing while
// typing and the shortcut keys are kept between runs; the time shift lives
// for this run only. "Anuluj" puts every one back as it was.
ModalDialog {
    id: root

    property int fontSize: 10
    property int annotationTimeDelta: 0
    property int savedFontSize: 10
    property int savedTimeDelta: 0
    property int resumeBackstep: 0
    property int savedBackstep: 0
    property int replaySeconds: 5
    property int savedReplaySeconds: 5
    property bool pauseWhileTyping: false
    property bool savedPauseWhileTyping: false
    // The window's ShortcutKeys.
    property var keys: null
    property var savedKeys: ({})

    signal canceled
    signal setDefault

    padding: 25
    closePolicy: Popup.NoAutoClose
    defaultButton: acceptButton
    width: Math.min(implicitWidth, parent.width - 10)
    // The shortcut list gives way when the window is low.
    height: Math.min(implicitHeight, parent.height - 10)

    onAboutToShow: {
        savedFontSize = fontSize
        savedTimeDelta = annotationTimeDelta
        savedBackstep = resumeBackstep
        savedReplaySeconds = replaySeconds
        savedPauseWhileTyping = pauseWhileTyping
        savedKeys = keys.snapshot()
        shortcutEditor.capturing = ""
        shortcutEditor.problem.text = ""
    }
    onCanceled: {
        fontSize = savedFontSize
        annotationTimeDelta = savedTimeDelta
        resumeBackstep = savedBackstep
        replaySeconds = savedReplaySeconds
        pauseWhileTyping = savedPauseWhileTyping
        keys.restore(savedKeys)
        close()
    }
    onSetDefault: {
        annotationTimeDelta = 0
        fontSize = 10
        resumeBackstep = 0
        replaySeconds = 5
        pauseWhileTyping = false
        keys.restoreDefaults()
    }

    // Esc cancels as the cancel button does; the dialog never closes by itself.
    Shortcut {
        sequence: "Esc"
        enabled: root.opened && shortcutEditor.capturing === ""
        onActivated: root.canceled()
    }

    Settings {
        property alias font: root.fontSize
        property alias resumeBackstep: root.resumeBackstep
        property alias replaySeconds: root.replaySeconds
        property alias pauseWhileTyping: root.pauseWhileTyping
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 20

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Ustawienia"
            font.bold: true
        }

        GridLayout {
            columns: 2
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                text: "Przesunięcie adnotacji względem czasu [s]:"
                elide: Text.ElideRight
            }

            SpinBox {
                objectName: "timeDeltaBox"
                Accessible.name: "Przesunięcie adnotacji względem czasu [s]"
                from: 0
                to: 10000
                editable: true
                value: root.annotationTimeDelta
                onValueModified: root.annotationTimeDelta = value
            }

            Label {
                Layout.fillWidth: true
                text: "Wielokość czcionki:"
                elide: Text.ElideRight
            }

            SpinBox {
                objectName: "fontSizeBox"
                Accessible.name: "Wielkość czcionki"
                from: 8
                to: 22
                stepSize: 2
                value: root.fontSize
                onValueModified: root.fontSize = value
            }

            Label {
                Layout.fillWidth: true
                text: "Cofnięcie przy wznowieniu [s]:"
                elide: Text.ElideRight
            }

            SpinBox {
                objectName: "resumeBackstepBox"
                Accessible.name: "Cofnięcie przy wznowieniu [s]"
                Accessible.description: "O tyle sekund wstecz rusza nagranie wznowione po pauzie"
                from: 0
                to: 10
                editable: true
                value: root.resumeBackstep
                onValueModified: root.resumeBackstep = value
            }

            Label {
                Layout.fillWidth: true
                text: "Długość powtórki [s]:"
                elide: Text.ElideRight
            }

            SpinBox {
                objectName: "replaySecondsBox"
                Accessible.name: "Długość powtórki [s]"
                Accessible.description: "O tyle sekund wstecz cofa klawisz powtórki"
                from: 1
                to: 30
                editable: true
                value: root.replaySeconds
                onValueModified: root.replaySeconds = value
            }

            CheckBox {
                objectName: "pauseWhileTypingBox"
                Layout.columnSpan: 2
                text: "Pauza podczas pisania adnotacji"
                Accessible.name: text
                Accessible.description: "Otwarcie okna adnotacji wstrzymuje nagranie, zamknięcie wznawia je"
                checked: root.pauseWhileTyping
                onToggled: root.pauseWhileTyping = checked
            }
        }

        RowLayout {
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                text: "Skróty klawiszowe:"
                elide: Text.ElideRight
            }

            Button {
                objectName: "defaultKeysButton"
                text: "Domyślne klawisze"
                onClicked: {
                    root.keys.restoreDefaults()
                    shortcutEditor.problem.text = ""
                }
            }
        }

        ShortcutEditor {
            id: shortcutEditor
            objectName: "shortcutEditor"
            Layout.fillWidth: true
            Layout.fillHeight: true
            keys: root.keys
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Button {
                objectName: "defaultsButton"
                text: "Przywróć domyślne"
                onClicked: root.setDefault()
            }

            Item {
                Layout.fillWidth: true
            }

            Button {
                id: acceptButton
                objectName: "acceptButton"
                text: "Akceptuj"
                onClicked: root.accepted()
            }

            Button {
                objectName: "cancelButton"
                text: "Anuluj"
                onClicked: root.canceled()
            }
        }
    }
}
