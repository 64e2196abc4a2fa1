import QtQuick 2.10
import QtQuick.Controls 2.3

// A menu as wide as its widest item, so that no item is cut at a large font;
// never wider than most of the window (longer items elide).
Menu {
    id: control

    function widestItem() {
        var widest = 0
        for (var i = 0; i < count; ++i) {
            var item = itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }

    width: Math.min(Math.max(implicitWidth, widestItem()),
                    ApplicationWindow.window ? ApplicationWindow.window.width * 0.8 : implicitWidth)
}
