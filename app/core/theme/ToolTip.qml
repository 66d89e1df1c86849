import QtQuick
import QtQuick.Templates as T

// A surface box with a stroke border and radius 4; text 12 in the text colour.
T.ToolTip {
    id: control
    objectName: "toolTip"
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.min(Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                     implicitContentWidth + leftPadding + rightPadding), 320)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: 8
    padding: 8
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: FluentTheme.bodySmall
        color: FluentTheme.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: FluentTheme.surface
        border.color: FluentTheme.stroke
        border.width: FluentTheme.borderWidth
        radius: FluentTheme.radius
    }
}
