import QtQuick
import QtQuick.Controls

// A full page opened for a result above the page stack and any dialog. The page reports
// its result through its finished(result) signal; the route then closes and goes.
Popup {
    id: route
    property Component pageComponent
    property var pageProperties: ({})
    property Item page: null
    signal finished(var result)

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    // The page takes the keyboard focus, so that Tab goes through its controls, not through
    // the screen below.
    focus: true
    modal: true
    closePolicy: Popup.NoAutoClose
    background: null
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: FluentTheme.duration(150) } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: FluentTheme.duration(120) } }
    Overlay.modal: Item {}

    contentItem: Item {
        id: holder
        // The back action of the page: Escape, Alt+Left and the back buttons.
        MouseArea {
            anchors.fill: parent
            z: 20
            acceptedButtons: Qt.BackButton
            onClicked: route.finish(undefined)
        }
        Shortcut {
            sequences: ["Esc", "Alt+Left", StandardKey.Back]
            enabled: route.opened
            onActivated: route.finish(undefined)
            onActivatedAmbiguously: route.finish(undefined)
        }
    }

    function finish(result) {
        if (!visible)
            return;
        close();
        finished(result);
    }

    Component.onCompleted: {
        page = pageComponent.createObject(holder, pageProperties);
        page.anchors.fill = holder;
        page.finished.connect(route.finish);
    }
    onClosed: destroy(500)
}
