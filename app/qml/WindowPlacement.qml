import QtQuick 2.10
import QtQuick.Window 2.10
import Qt.labs.settings 1.0

// Gives the window the size and place it had when the program last ended,
// where that still fits the screen, and remembers them as the user changes
// them.
Item {
    id: root

    property Window window

    // The size and place the window had when the program last ended.
    Settings {
        id: geometry
        category: "window"
        property int x: -1
        property int y: -1
        property int width: 0
        property int height: 0
        property bool maximized: false
    }

    // Set once the window has taken its remembered place: the changes made
    // while it is built are not the user's.
    property bool placed: false

    function keep() {
        if (!placed)
            return
        geometry.maximized = window.visibility === Window.Maximized
        if (window.visibility === Window.Windowed) {
            geometry.x = window.x
            geometry.y = window.y
            geometry.width = window.width
            geometry.height = window.height
        }
    }

    function place() {
        var fits = geometry.width >= window.minimumWidth && geometry.height >= window.minimumHeight
                   && geometry.x >= 0 && geometry.y >= 0
                   && geometry.x + geometry.width <= Screen.desktopAvailableWidth
                   && geometry.y + geometry.height <= Screen.desktopAvailableHeight
        if (fits) {
            window.x = geometry.x
            window.y = geometry.y
            window.width = geometry.width
            window.height = geometry.height
            if (geometry.maximized)
                window.showMaximized()
        } else if (Screen.width < window.width || Screen.height < window.height || geometry.maximized) {
            window.showMaximized()
        } else {
            window.x = (Screen.width - window.width) / 2
            window.y = (Screen.height - window.height) / 2
        }
        placed = true
    }

    Connections {
        target: root.window
        function onXChanged() { root.keep() }
        function onYChanged() { root.keep() }
        function onWidthChanged() { root.keep() }
        function onHeightChanged() { root.keep() }
        function onVisibilityChanged() { root.keep() }
    }
}
