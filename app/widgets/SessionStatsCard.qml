import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The detailed view of one session reading: header, figure rows and the plan section.
// It only displays; rows come from the home screen's view of the snapshot.
Card {
    id: card
    objectName: "sessionStatsCard"
    property StatRowModel rows
    property StatRowModel planRows
    property string sourceKey: "source_html"
    property string modeKey: "user_mode_user"
    // Not an active session while its figures are the last ones read.
    property string titleKey: "session_title"

    Column {
        width: parent.width
        spacing: 10

        // Header.
        RowLayout {
            width: parent.width
            spacing: 8
            Icon {
                name: "monitor_heart"
                color: FluentTheme.primary
            }
            // The title keeps its one line ("Session mandeha" is longer than the others);
            // the source text, the least of the three, wraps in the room that is left.
            Label {
                objectName: "sessionTitle"
                Layout.fillWidth: true
                Layout.minimumWidth: Math.min(implicitWidth, card.availableWidth * 0.45)
                text: L10n.t(card.titleKey)
                font: FluentTheme.titleSmall
                elide: Text.ElideRight
            }
            Label {
                objectName: "sourceText"
                Layout.fillWidth: false
                Layout.preferredWidth: implicitWidth
                text: L10n.t("source_label") + L10n.t(card.sourceKey)
                font: FluentTheme.bodySmall
                color: FluentTheme.secondaryText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignRight
            }
            Chip {
                objectName: "modeChip"
                text: L10n.t(card.modeKey)
            }
        }
        Divider { width: parent.width }

        // Rows are positioned, not laid out, and kept by the model across readings, so
        // that a new reading only updates their texts.
        Column {
            width: parent.width
            spacing: 10
            Repeater {
                model: card.rows
                StatsRow {
                    required property string iconName
                    required property string labelKey
                    required property string valueText
                    required property string valueKey
                    objectName: "stat_" + labelKey
                    width: parent.width
                    icon: iconName
                    label: L10n.t(labelKey)
                    value: valueKey ? L10n.t(valueKey) : valueText
                }
            }
        }
        Divider { width: parent.width }

        // Plan section.
        RowLayout {
            objectName: "noPlan"
            width: parent.width
            visible: !card.planRows || card.planRows.count === 0
            spacing: 8
            Icon {
                name: "info_outline"
                color: FluentTheme.muted
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("no_plan")
                font: FluentTheme.bodySmall
                color: FluentTheme.secondaryText
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            objectName: "planTitle"
            width: parent.width
            visible: card.planRows && card.planRows.count > 0
            spacing: 8
            Icon {
                name: "badge"
                color: FluentTheme.primary
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("plan_title")
                font: FluentTheme.titleSmall
            }
        }
        Column {
            width: parent.width
            visible: card.planRows && card.planRows.count > 0
            spacing: 10
            Repeater {
                model: card.planRows
                StatsRow {
                    required property string iconName
                    required property string labelKey
                    required property string valueText
                    required property string tooltipKey
                    objectName: "plan_" + labelKey
                    width: parent.width
                    icon: iconName
                    label: L10n.t(labelKey)
                    value: valueText
                    tooltip: tooltipKey ? L10n.t(tooltipKey) : ""
                }
            }
        }
    }
}
