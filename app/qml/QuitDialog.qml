import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

ModalDialog {
    id: root

    title: "Czy na pewno chcesz zakończyć?"
    defaultButton: quitButton

    RowLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10

        Button {
            id: quitButton
            objectName: "quitButton"
            text: "Zakończ"
            onClicked: Qt.quit()
        }

        Button {
            objectName: "cancelButton"
            text: "Anuluj"
            onClicked: root.close()
        }
    }
}
