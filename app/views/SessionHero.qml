import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The active session at a glance: state, network, user, time left, the share of the plan
// used and the main figures. While the router cannot be reached it shows the last state
// read, greyed, its figures as of that reading.
Card {
    id: hero
    objectName: "sessionHero"
    property HomeView view
    property string ssid

    ColumnLayout {
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Icon {
                objectName: "heroStateIcon"
                name: hero.view.lastKnown ? "cloud_off" : "check_circle"
                size: 28
                color: hero.view.lastKnown ? FluentTheme.muted : FluentTheme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "heroTitle"
                    Layout.fillWidth: true
                    text: L10n.t(hero.view.lastKnown ? "last_known_state" : "connected")
                    font.family: FluentTheme.fontFamily
                    font.pixelSize: FluentTheme.textSize(18)
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "heroNetwork"
                    Layout.fillWidth: true
                    visible: hero.view.showHeroNetwork
                    text: L10n.t("network") + hero.ssid
                    font: FluentTheme.bodySmall
                    color: FluentTheme.secondaryText
                    elide: Text.ElideRight
                }
            }
            Chip {
                objectName: "userChip"
                visible: hero.view.user.length > 0
                text: hero.view.user
                Layout.maximumWidth: 150
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "heroTimeLeftLabel"
                text: hero.view.lastKnown ? L10n.t("time_left_at") + hero.view.lastReadText
                                          : L10n.t("time_left")
                font: FluentTheme.bodyMedium
                color: FluentTheme.muted
            }
            Label {
                objectName: "heroTimeLeft"
                Layout.fillWidth: true
                text: hero.view.timeUnlimited ? L10n.t("time_unlimited") : hero.view.timeLeftText
                font.family: FluentTheme.fontFamily
                font.pixelSize: FluentTheme.textSize(30)
                font.weight: Font.Bold
                color: hero.view.timeLeftCritical ? FluentTheme.error
                     : hero.view.lastKnown ? FluentTheme.secondaryText : FluentTheme.text
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            objectName: "gauge"
            Layout.fillWidth: true
            visible: hero.view.hasGauge
            spacing: 6
            Rectangle {
                objectName: "gaugeBar"
                Layout.fillWidth: true
                implicitHeight: 10
                // A progress bar for a screen reader: its value where Qt gives progress bars
                // one (the names its value interface reads), and the share as its
                // description, which Qt 6.4 reads instead.
                readonly property real value: hero.view.gaugeFraction * 100
                readonly property real minimumValue: 0
                readonly property real maximumValue: 100
                Accessible.role: Accessible.ProgressBar
                Accessible.name: L10n.t("gauge_title")
                Accessible.description: hero.view.percentText
                radius: 5
                color: FluentTheme.stroke
                Rectangle {
                    objectName: "gaugeFill"
                    // Whole pixels: the share moves each second, the bar seldom.
                    width: Math.round(parent.width * hero.view.gaugeFraction)
                    height: parent.height
                    radius: 5
                    color: hero.view.gaugeCritical ? FluentTheme.error
                         : hero.view.lastKnown ? FluentTheme.muted : FluentTheme.primary
                }
            }
            Row {
                spacing: 4
                Label {
                    objectName: "percentText"
                    text: hero.view.percentText
                    font.family: FluentTheme.fontFamily
                    font.pixelSize: FluentTheme.textSize(13)
                    font.weight: Font.Bold
                }
                Label {
                    text: L10n.t("gauge_title")
                    font: FluentTheme.bodyMedium
                    color: FluentTheme.secondaryText
                }
            }
        }

        Divider { Layout.fillWidth: true }

        // Positioned, and kept by the model across readings, so that a new reading only updates
        // the texts.
        Column {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: hero.view.facts
                Fact {
                    required property string iconName
                    required property string labelKey
                    required property string valueText
                    objectName: "fact_" + labelKey
                    width: parent.width
                    icon: iconName
                    label: L10n.t(labelKey)
                    value: valueText
                }
            }
        }
    }
}
