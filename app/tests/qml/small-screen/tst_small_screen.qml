import QtQuick 2.10
import QtQuick.Window 2.10
import QtTest 1.2
import "../window"

WindowTestCase {
    name: "SmallScreen"

    function test_windowStartsMaximised() {
        verify(Screen.width < 1000 || Screen.height < 700)
        createWindow()
        compare(window.visibility, Window.Maximized)
    }
}
