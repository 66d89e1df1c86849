import QtQuick
import QtQuick.Templates as T

T.Popup {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12

    background: Rectangle {
        radius: FluentTheme.radius
        color: FluentTheme.surface
        border.color: FluentTheme.stroke
        border.width: FluentTheme.borderWidth
    }
    T.Overlay.modal: Rectangle { color: FluentTheme.scrim }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
