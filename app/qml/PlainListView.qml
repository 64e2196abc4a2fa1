import QtQuick 2.10
import QtQuick.Controls 2.3

ListView {
    clip: true
    spacing: 0
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ThinScrollBar {}
}
