import QtQuick
import QtQuick.Templates as T

// A list tile used in drop-down lists: title 14 in the text colour, the entry under the
// keys or the pointer tinted with the accent, the chosen entry marked with an accent pill.
T.ItemDelegate {
    id: control

    property bool selected: false

    FocusRing {
        objectName: "focusRing"
        shown: control.visualFocus
        outset: -1
    }

    // Enter presses a focused button, as Space does (the Windows convention).
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // A screen reader's press is a click.
    Accessible.onPressAction: control.clicked()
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
    background: Item {
        implicitHeight: 36
        Rectangle {
            anchors.fill: parent
            radius: FluentTheme.radius
            color: FluentTheme.accent
            opacity: control.down ? 0.2 : (control.highlighted ? 0.14 : (control.hovered ? 0.06 : 0))
        }
        Rectangle {
            objectName: "selectionPill"
            visible: control.selected
            x: 2
            width: 3
            height: 16
            radius: 1.5
            anchors.verticalCenter: parent.verticalCenter
            color: FluentTheme.accent
        }
    }
}
