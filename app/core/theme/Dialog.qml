import QtQuick
import QtQuick.Templates as T

// A dialog: surface background, radius 8, title 18 semi-bold, content 13, centred in the
// window and never wider than it.
T.Dialog {
    id: control

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    // A fixed width: content that wraps takes its height from it.
    width: parent ? Math.min(parent.width - 48, 400) : 360
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: 24
    topPadding: 16
    bottomPadding: 24
    modal: true
    font: FluentTheme.bodyMedium

    enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: FluentTheme.duration(120) } }
    // Closing is at once: what the dialog was for shows without a wait.

    background: Rectangle {
        radius: FluentTheme.dialogRadius
        color: FluentTheme.surface
        border.color: FluentTheme.stroke
        border.width: FluentTheme.borderWidth
    }

    header: Text {
        text: control.title
        visible: control.title.length > 0
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        font.family: FluentTheme.fontFamily
        font.pixelSize: FluentTheme.textSize(18)
        font.weight: Font.DemiBold
        color: FluentTheme.text
        elide: Text.ElideRight
    }

    T.Overlay.modal: Rectangle { color: FluentTheme.scrim }
    T.Overlay.modeless: Rectangle { color: "transparent" }
}
