import QtQuick
import QtQuick.Templates as T

// A list tile used in drop-down lists: title 14 in the text colour, the selected entry
// tinted with the accent at 8 %.
T.ItemDelegate {
    id: control

    // Enter presses a focused button, as Space does (the Windows convention).
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    verticalPadding: 8
    font: FluentTheme.bodyLarge

    contentItem: Text {
        text: control.text
        font: control.font
        color: FluentTheme.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 36
        radius: FluentTheme.radius
        color: FluentTheme.accent
        opacity: control.highlighted ? 0.08 : (control.down ? 0.12 : (control.hovered ? 0.05 : 0))
    }
}
