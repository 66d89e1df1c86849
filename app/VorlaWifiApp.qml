import QtQuick
import QtQuick.Controls
import VorlaFluent
import Vorla

// The root of the interface: the title, the languages, the light and dark themes that
// follow the system's mode, the root navigation and the home screen as first page.
Item {
    id: app
    objectName: "vorlaWifiApp"

    readonly property string title: "Vorla WifiZone"
    readonly property alias navigator: navigator
    readonly property alias snackBars: snackBars

    implicitWidth: 440
    implicitHeight: 780

    // No mode is forced: the theme follows the system, with its 200 ms transition.
    Binding {
        target: FluentTheme
        property: "darkMode"
        value: SystemColorScheme.dark
    }
    // The system's accessibility settings: its high-contrast colours, its text size, fewer
    // animations. (qmllint of Qt 6.4 does not see the colour type of a C++ value type: hence
    // the disable marks.)
    Binding { target: FluentTheme; property: "highContrast"; value: SystemAccessibility.highContrast }
    Binding { target: FluentTheme; property: "contrastWindow"; value: SystemAccessibility.contrastPalette.window } // qmllint disable
    Binding { target: FluentTheme; property: "contrastWindowText"; value: SystemAccessibility.contrastPalette.windowText } // qmllint disable
    Binding { target: FluentTheme; property: "contrastHighlight"; value: SystemAccessibility.contrastPalette.highlight } // qmllint disable
    Binding { target: FluentTheme; property: "contrastHighlightText"; value: SystemAccessibility.contrastPalette.highlightText } // qmllint disable
    Binding { target: FluentTheme; property: "contrastHotlight"; value: SystemAccessibility.contrastPalette.hotlight } // qmllint disable
    Binding { target: FluentTheme; property: "textScale"; value: SystemAccessibility.textScale }
    Binding { target: FluentTheme; property: "reducedMotion"; value: SystemAccessibility.reducedMotion }

    Rectangle {
        anchors.fill: parent
        color: FluentTheme.background
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: HomeScreen {
            id: homeScreen
        }
    }

    // Back from a sub-screen, as in Windows programs: Escape, Alt+Left, the keyboard's and
    // the mouse's back buttons. Dialogs and scan screens above take these keys first.
    function goBack() {
        Navigator.pop();
    }
    Shortcut {
        sequences: ["Esc", "Alt+Left", StandardKey.Back]
        enabled: navigator.depth > 1
        onActivated: app.goBack()
        // Alt+Left is also one of the platform's Back keys.
        onActivatedAmbiguously: app.goBack()
    }
    // F5 and Ctrl+R read the session again.
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        onActivated: homeScreen.refreshByUser()
    }

    SnackBarHost {
        id: snackBars
        objectName: "snackBars"
        // Each message is told to a screen reader as it shows.
        onCurrentChanged: {
            if (current)
                ScreenReader.announce(snackBars, current.text);
        }
        anchors.fill: parent
        z: 10
    }

    // The floating widget, while its switch is on. It is made without a parent item: a
    // window declared in an item is tied to the item's window, and this one must stay up
    // while the main window is hidden or minimised.
    property Window floatingWidget: null
    Component {
        id: floatingWidgetComponent
        FloatingWidget {}
    }
    function syncFloatingWidget() {
        if (!firstFrameShown)
            return;
        if (AppSettings.floatingWidget && !floatingWidget) {
            floatingWidget = floatingWidgetComponent.createObject(null);
        } else if (!AppSettings.floatingWidget && floatingWidget) {
            floatingWidget.destroy();
            floatingWidget = null;
        }
    }
    Connections {
        target: AppSettings
        function onFloatingWidgetChanged() { app.syncFloatingWidget(); }
    }

    // An alert the desktop could not show as a notification.
    Connections {
        target: DesktopShell
        function onInAppAlert(title, body) {
            Navigator.showSnackBar(title + "\n" + body);
        }
    }

    // The mouse's back button; any other button goes on to the items below.
    MouseArea {
        anchors.fill: parent
        z: 20
        acceptedButtons: Qt.BackButton
        onClicked: app.goBack()
    }

    Component {
        id: pageRouteComponent
        PageRoute {}
    }

    // After the first frame: the theme's transitions, and the floating widget, a window of
    // its own that the first frame does not wait for.
    property bool firstFrameShown: false
    Connections {
        target: app.Window.window
        enabled: !app.firstFrameShown
        function onFrameSwapped() {
            app.firstFrameShown = true;
            FluentTheme.transitionsEnabled = true;
            app.syncFloatingWidget();
        }
    }

    // A screen reader reads nothing but an open modal dialog.
    Connections {
        target: Navigator
        function onModalOpened(dialog) { ScreenReader.hideBehind(dialog); }
        function onModalClosed(dialog) { ScreenReader.showBehind(dialog); }
    }

    Component.onDestruction: {
        if (floatingWidget)
            floatingWidget.destroy();
    }

    Component.onCompleted: {
        Navigator.root = app;
        Navigator.stack = navigator;
        Navigator.snackBars = snackBars;
        Navigator.pageRoute = pageRouteComponent;
    }
}
