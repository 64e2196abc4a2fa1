import QtQuick 2.10
import QtQuick.Controls 1.4 as Controls1

// The Controls 1 split view: Controls 2 of this Qt has none.
Controls1.SplitView {
    handleDelegate: Rectangle {
        width: 1
        height: 1
        color: "#AAA"
    }
}
