import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

ModalDialog {
    id: root

    property alias text: message.text

    title: "Niepowodzenie!"
    defaultButton: closeButton

    ColumnLayout {

        Label {
            id: message
            objectName: "failureText"
            Layout.maximumWidth: 800
            horizontalAlignment: Text.AlignJustify
            color: "white"
            wrapMode: Text.WordWrap
            maximumLineCount: 20
            elide: Text.ElideMiddle
            textFormat: Text.PlainText
        }

        Button {
            id: closeButton
            objectName: "closeButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Zamknij"
            onClicked: root.close()
        }
    }
}
