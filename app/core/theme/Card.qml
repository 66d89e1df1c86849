import QtQuick
import QtQuick.Templates as T

// A card: surface colour, 1 px stroke border, radius 4, no shadow, a margin of 8 on every
// side (drawn as insets, so that cards laid one under the other keep 16 between them).
T.Frame {
    id: control
    property real margin: FluentTheme.cardMargin
    property real contentPadding: FluentTheme.cardPadding
    property color color: FluentTheme.surface
    property color borderColor: FluentTheme.stroke

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    topInset: margin
    bottomInset: margin
    leftInset: margin
    rightInset: margin
    padding: margin + contentPadding
    clip: true

    background: Rectangle {
        color: control.color
        radius: FluentTheme.radius
        border.color: control.borderColor
        border.width: FluentTheme.borderWidth
        antialiasing: true
    }
}
