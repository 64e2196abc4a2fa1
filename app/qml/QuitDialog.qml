import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

ModalDialog {
    id: root

    title: "Czy na pewno chcesz zakończyć?"

    RowLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10

        Button {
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
