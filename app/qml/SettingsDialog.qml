import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import Qt.labs.settings 1.0

// The font size is kept between runs; the time shift lives for this run only.
ModalDialog {
    id: root

    property int fontSize: 10
    property int annotationTimeDelta: 0
    property int savedFontSize: 10
    property int savedTimeDelta: 0

    signal canceled
    signal setDefault

    padding: 25
    closePolicy: Popup.NoAutoClose
    width: Math.min(implicitWidth, parent.width - 10)

    onAboutToShow: {
        savedFontSize = fontSize
        savedTimeDelta = annotationTimeDelta
    }
    onCanceled: {
        fontSize = savedFontSize
        annotationTimeDelta = savedTimeDelta
        close()
    }
    onSetDefault: {
        annotationTimeDelta = 0
        fontSize = 10
    }

    Settings {
        property alias font: root.fontSize
    }

    ColumnLayout {
        width: parent.width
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
                from: 8
                to: 22
                stepSize: 2
                value: root.fontSize
                onValueModified: root.fontSize = value
            }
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
