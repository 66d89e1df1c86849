import QtQuick

// Where the keyboard focus is, as Windows 11 shows it: a two-pixel stroke in the text
// colour just outside the control, for keyboard focus only (not after a click). Declared
// inside a control, with shown bound to the control's visualFocus.
Rectangle {
    property bool shown: false
    // Distance of the stroke outside the control; rows that fill a list draw it inside.
    property real outset: 3

    anchors.fill: parent
    anchors.margins: -outset
    radius: FluentTheme.radius + Math.max(outset, 0)
    color: "transparent"
    border.width: 2
    border.color: FluentTheme.text
    visible: shown
    z: 100
}
