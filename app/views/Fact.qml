import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent

// One figure line of the session hero: icon, label, value at the right end.
RowLayout {
    id: fact
    property string icon
    property string label
    property string value
    spacing: 12

    Icon {
        name: fact.icon
        size: 18
        color: FluentTheme.primary
    }
    Label {
        Layout.fillWidth: true
        text: fact.label
        font: FluentTheme.bodyMedium
        elide: Text.ElideRight
    }
    Label {
        objectName: "factValue"
        text: fact.value
        font.family: FluentTheme.fontFamily
        font.pixelSize: FluentTheme.textSize(13)
        font.weight: Font.DemiBold
    }
}
