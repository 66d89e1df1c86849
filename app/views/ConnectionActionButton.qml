import QtQuick
import QtQuick.Controls
import VorlaFluent

// The large connect or disconnect button: full width, 56 high, a 24-point icon and a
// bold 18-point label; the destructive form is drawn in the error colours.
Button {
    id: button
    property bool destructive: false

    objectName: "connection_action_" + text
    implicitHeight: 56
    glyphSize: 24
    font.family: FluentTheme.fontFamily
    font.pixelSize: FluentTheme.textSize(18)
    font.weight: Font.Bold
    fillColor: destructive ? FluentTheme.errorSolid : FluentTheme.accent
    contentColor: destructive ? FluentTheme.errorSolidForeground : FluentTheme.accentForeground
}
