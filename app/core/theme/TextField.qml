import QtQuick
import QtQuick.Templates as T

// A text field as Windows draws one: its label above the box (never inside it nor on its
// border), the box filled with the input colour, 12 of inner spacing and a stroke border of
// radius 4 that turns to the accent (1.5 wide) with the focus.
T.TextField {
    id: control

    property string label
    readonly property real labelGap: 4
    readonly property real boxTop: label.length > 0 ? header.implicitHeight + labelGap : 0

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding, 200)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    // The box starts below the label; the text sits inside the box.
    topInset: boxTop
    padding: 12
    topPadding: boxTop + 10
    bottomPadding: 10
    color: FluentTheme.text
    selectionColor: FluentTheme.selectionColor
    selectedTextColor: FluentTheme.text
    placeholderTextColor: FluentTheme.secondaryText
    passwordCharacter: "\u2022"
    verticalAlignment: TextInput.AlignVCenter
    font: FluentTheme.bodyLarge
    selectByMouse: true
    Accessible.name: label
    // Qt Quick gives a password field no name, and the placeholder (which this style does
    // not draw) is every field's description: it says what the field is for.
    placeholderText: label

    // Enter is the field's own (its accepted signal): it goes no further up, to a dialog
    // that presses its default button on an Enter no control took.
    Keys.priority: Keys.AfterItem
    Keys.onReturnPressed: function(event) { event.accepted = true; }
    Keys.onEnterPressed: function(event) { event.accepted = true; }

    Text {
        id: header
        objectName: "fieldLabel"
        visible: control.label.length > 0
        text: control.label
        width: control.width
        elide: Text.ElideRight
        font: FluentTheme.bodyMedium
        color: control.enabled ? FluentTheme.text : FluentTheme.secondaryText
    }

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
        implicitHeight: 40
        radius: FluentTheme.radius
        color: FluentTheme.inputFill
        border.width: control.activeFocus ? FluentTheme.focusedBorderWidth : FluentTheme.borderWidth
        border.color: control.activeFocus ? FluentTheme.accent : FluentTheme.stroke
    }
}
