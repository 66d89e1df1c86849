import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// One figure row of the statistics card: icon, label (with an information mark when the
// row has a tooltip), and the value right-aligned; hovering the value shows the tooltip.
RowLayout {
    id: row
    property string icon
    property string label
    property string value
    property string tooltip
    spacing: 12

    Icon {
        name: row.icon
        color: FluentTheme.primary
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        Label {
            Layout.fillWidth: row.tooltip.length === 0
            text: row.label
            font: FluentTheme.bodyMedium
            elide: Text.ElideRight
        }
        Icon {
            objectName: "tooltipMark"
            visible: row.tooltip.length > 0
            name: "info_outline"
            size: 16
            color: FluentTheme.surfaceVariantForeground
        }
        Item {
            visible: row.tooltip.length > 0
            Layout.fillWidth: true
        }
    }
    Label {
        id: valueLabel
        objectName: "statValue"
        Layout.maximumWidth: row.width * 0.6
        text: row.value
        font.family: FluentTheme.fontFamily
        font.pixelSize: FluentTheme.textSize(13)
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideLeft
        HoverHandler {
            id: hover
            enabled: row.tooltip.length > 0
        }
        ToolTip.visible: hover.hovered && row.tooltip.length > 0
        ToolTip.text: row.tooltip
        ToolTip.delay: 300
    }
}
