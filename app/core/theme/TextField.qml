import QtQuick
import QtQuick.Templates as T

// An outlined text field filled with the input colour: 12 of inner spacing, a stroke
// border of radius 4 that turns to the accent (1.5 wide) with the focus. The label sits
// inside while the field is empty and unfocused, and floats onto the border otherwise.
T.TextField {
    id: control

    property string label
    // The colour behind the field, drawn under the floated label so that it cuts the border.
    property color labelBackground: FluentTheme.surface
    readonly property bool labelFloats: activeFocus || text.length > 0 || preeditText.length > 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding, 200)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 12
    topPadding: 14
    bottomPadding: 14
    color: FluentTheme.text
    selectionColor: FluentTheme.selectionColor
    selectedTextColor: FluentTheme.text
    placeholderTextColor: FluentTheme.secondaryText
    passwordCharacter: "\u2022"
    verticalAlignment: TextInput.AlignVCenter
    font: FluentTheme.bodyLarge
    selectByMouse: true

    cursorDelegate: Rectangle {
        width: 2
        color: FluentTheme.accent
        visible: control.activeFocus && !control.readOnly && control.selectionStart === control.selectionEnd
        SequentialAnimation on opacity {
            loops: Animation.Infinite
            running: control.activeFocus
            NumberAnimation { to: 0; duration: 0 }
            PauseAnimation { duration: 500 }
            NumberAnimation { to: 1; duration: 0 }
            PauseAnimation { duration: 500 }
        }
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: FluentTheme.radius
        color: FluentTheme.inputFill
        border.width: control.activeFocus ? FluentTheme.focusedBorderWidth : FluentTheme.borderWidth
        border.color: control.activeFocus ? FluentTheme.accent : FluentTheme.stroke

        Rectangle {
            visible: control.label.length > 0 && control.labelFloats
            x: floating.x - 4
            y: -1
            width: floating.implicitWidth + 8
            height: 2
            color: control.labelBackground
        }
        Text {
            id: floating
            visible: control.label.length > 0
            text: control.label
            x: control.leftPadding
            y: control.labelFloats ? -implicitHeight / 2 : (parent.height - implicitHeight) / 2
            width: Math.min(implicitWidth, parent.width - 2 * control.leftPadding)
            elide: Text.ElideRight
            font.family: FluentTheme.fontFamily
            font.pixelSize: control.labelFloats ? 12 : 14
            color: control.activeFocus ? FluentTheme.accent : FluentTheme.secondaryText
            Behavior on y { NumberAnimation { duration: 100 } }
        }
    }
}
