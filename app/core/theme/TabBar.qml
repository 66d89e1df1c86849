import QtQuick
import QtQuick.Templates as T

// Tabs side by side sharing the width, over a stroke line.
T.TabBar {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    spacing: 0

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickIfNeeded
        snapMode: ListView.SnapToItem
        highlightMoveDuration: 150
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlight: Item {
            z: 2
            Rectangle {
                height: 2
                width: parent.width
                y: parent.height - height
                color: FluentTheme.accent
            }
        }
    }
    background: Item {
        implicitHeight: 44
        Rectangle {
            width: parent.width
            height: 1
            y: parent.height - 1
            color: FluentTheme.stroke
        }
    }
}
