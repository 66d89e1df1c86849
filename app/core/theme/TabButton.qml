import QtQuick
import QtQuick.Templates as T

// A tab label: accent when selected, secondary text otherwise.
T.TabButton {
    id: control

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
        outset: -1
    }
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    font: FluentTheme.labelLarge
    focusPolicy: Qt.StrongFocus

    contentItem: Text {
        text: control.text
        font: control.font
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.checked ? FluentTheme.accent : FluentTheme.secondaryText
        opacity: control.enabled ? 1 : 0.38
    }
    background: Rectangle {
        implicitHeight: 44
        color: FluentTheme.accent
        opacity: control.down ? 0.12 : (control.hovered ? 0.06 : 0)
    }
}
