import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

// Asked for a note with no note file open: create one or open one first.
ModalDialog {
    id: root

    signal createRequested
    signal openRequested

    padding: 25
    title: "Brak pliku adnotacji"
    defaultButton: createButton

    ColumnLayout {
        spacing: 20

        Label {
            Layout.maximumWidth: 500
            wrapMode: Text.Wrap
            text: "Adnotacje zapisuje się w pliku adnotacji. Utwórz nowy plik albo otwórz istniejący, a potem dodaj adnotację."
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            Button {
                id: createButton
                objectName: "createButton"
                text: "Stwórz adnotacje"
                onClicked: {
                    root.close()
                    root.createRequested()
                }
            }

            Button {
                objectName: "openButton"
                text: "Otwórz adnotacje"
                onClicked: {
                    root.close()
                    root.openRequested()
                }
            }

            Button {
                objectName: "cancelButton"
                text: "Anuluj"
                onClicked: root.close()
            }
        }
    }
}
