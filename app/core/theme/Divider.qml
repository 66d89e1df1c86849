import QtQuick

// A thin horizontal rule in the stroke colour (thickness 1, space 1).
Rectangle {
    implicitHeight: 1
    implicitWidth: 1
    color: FluentTheme.stroke
}
