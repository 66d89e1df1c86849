import QtQuick
import QtQuick.Templates as T

// A selector bar as Windows 11 draws one: text items side by side from the start, the
// chosen one marked by a short accent pill under its text. The bar is one Tab stop (the
// chosen item); the arrow keys, Home and End move the choice and the focus with it.
T.TabBar {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    spacing: 4

    function choose(index) {
        const target = Math.max(0, Math.min(count - 1, index));
        if (target === currentIndex)
            return;
        // The focus first, with a keyboard reason for its ring: the list then finds its new
        // current item focused already and leaves the reason alone.
        const item = itemAt(target);
        if (item)
            item.forceActiveFocus(Qt.TabFocusReason);
        setCurrentIndex(target);
    }

    Keys.onLeftPressed: choose(currentIndex + (mirrored ? 1 : -1))
    Keys.onRightPressed: choose(currentIndex + (mirrored ? -1 : 1))
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Home) {
            choose(0);
            event.accepted = true;
        } else if (event.key === Qt.Key_End) {
            choose(count - 1);
            event.accepted = true;
        }
    }

    contentItem: ListView {
        implicitWidth: contentWidth
        implicitHeight: 40
        model: control.contentModel
        currentIndex: control.currentIndex
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        // The bar's own keys move the choice; the list must not move it behind its back.
        keyNavigationEnabled: false
        highlightMoveDuration: FluentTheme.duration(150)
        highlightResizeDuration: FluentTheme.duration(150)
        highlightFollowsCurrentItem: true
        highlight: Item {
            z: 2
            Rectangle {
                objectName: "selectorPill"
                width: 16
                height: 3
                radius: 1.5
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                color: FluentTheme.accent
            }
        }
    }
    background: Item {}
}
