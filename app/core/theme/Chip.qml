import QtQuick

// A compact chip: chip background, stroke border, radius 4, label 12 in the text colour.
Rectangle {
    id: chip
    property string text
    property bool selected: false
    property color labelColor: FluentTheme.text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: FluentTheme.radius
    color: selected ? Qt.rgba(FluentTheme.accent.r, FluentTheme.accent.g, FluentTheme.accent.b, 0.14)
                    : FluentTheme.chipBackground
    border.color: FluentTheme.stroke
    border.width: FluentTheme.borderWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 16)
        text: chip.text
        elide: Text.ElideRight
        font: FluentTheme.bodySmall
        color: chip.labelColor
    }
}
