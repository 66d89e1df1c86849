import QtQuick
import QtQuick.Templates as T

// An app-bar icon button: a 20-pixel glyph in the text colour, with an optional tooltip.
T.ToolButton {
    id: control

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
    }

    // Enter presses a focused button, as Space does (the Windows convention).
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // A screen reader's press is a click.
    Accessible.onPressAction: control.clicked()
    property string glyph
    property string tooltip
    property color contentColor: FluentTheme.text

    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.name: tooltip

    contentItem: Icon {
        name: control.glyph
        color: control.contentColor
        opacity: control.enabled ? 1 : 0.38
    }
    background: Rectangle {
        radius: FluentTheme.radius
        color: control.contentColor
        opacity: !control.enabled ? 0 : (control.down ? 0.12 : (control.hovered || control.visualFocus ? 0.08 : 0))
    }
    // As in Windows, a press closes the tooltip until the pointer leaves and comes back:
    // the button may open a screen above it, under which it still counts as hovered.
    property bool _tipDismissed: false
    onPressed: _tipDismissed = true
    onHoveredChanged: {
        if (!hovered)
            _tipDismissed = false;
    }
    ToolTip.visible: tooltip.length > 0 && hovered && !_tipDismissed
    ToolTip.text: tooltip
    ToolTip.delay: 500
}
