import QtQuick 2.10
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3

ModalDialog {
    id: root

    property string version

    defaultButton: closeButton

    ColumnLayout {
        spacing: 20

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "O programie " + root.version
            font.bold: true
        }

        TextArea {
            objectName: "licenceText"
            Layout.maximumWidth: 800
            Layout.preferredWidth: 800
            readOnly: true
            Accessible.name: "Licencje"
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignJustify
            color: "white"
            textFormat: TextEdit.PlainText
            text: "Qt " + qtVersion + "\n\n"
                  + "Program korzysta z bibliotek Qt (The Qt Company Ltd. i inni autorzy) na warunkach "
                  + "licencji GNU Lesser General Public License w wersji 3 (LGPL v3). Kod źródłowy "
                  + "bibliotek Qt jest dostępny pod adresem https://download.qt.io/.\n\n"
                  + "Ikony przycisków pochodzą z zestawu Material Design Icons firmy Google "
                  + "(pakiet @material-design-icons/svg), udostępnionego na licencji Apache License 2.0 "
                  + "(https://www.apache.org/licenses/LICENSE-2.0).\n\n"
                  + "Ikony plików pochodzą ze społecznościowego zestawu Material Design Icons grupy "
                  + "Pictogrammers (pakiet @mdi/svg), udostępnionego na licencji Pictogrammers Free "
                  + "License; ikony na licencji Apache License 2.0 "
                  + "(https://www.apache.org/licenses/LICENSE-2.0)."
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
