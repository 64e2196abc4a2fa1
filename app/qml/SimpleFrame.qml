import QtQuick 2.10
import QtQuick.Controls 2.3

Frame {
    leftPadding: 4
    rightPadding: 4
    topPadding: 2
    bottomPadding: 2
}
