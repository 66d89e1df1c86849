import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// What was used: the last 30 days as a chart, the current voucher's pace, the sessions
// with their figures, and their export as CSV.
Page {
    id: screen
    objectName: "historyScreen"
    property bool alive: true
    Component.onDestruction: alive = false

    HistoryView {
        id: view
        objectName: "historyView"
        locale: AppSettings.locale
    }

    title: L10n.t("history")
    header: AppBar {
        title: screen.title
        showBack: true
        backTooltip: L10n.t("back")
        onBackRequested: Navigator.pop()
    }

    function exportCsv() {
        const self = screen;
        view.exportCsvAsync(screen).then(function(result) {
            if (self.alive && result.message.length > 0)
                Navigator.showSnackBar(result.message);
        });
    }

    component SectionLabel: Label {
        property string label
        leftPadding: 16
        topPadding: 12
        bottomPadding: 0
        text: label.toUpperCase()
        font.family: FluentTheme.fontFamily
        font.pixelSize: FluentTheme.textSize(12)
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
        color: FluentTheme.muted
        Accessible.role: Accessible.Heading
        Accessible.name: label
    }

    component Legend: RowLayout {
        id: legend
        property string label
        property color swatch
        property bool dashed: false
        spacing: 6
        Accessible.ignored: true
        Rectangle {
            Layout.preferredWidth: 14
            Layout.preferredHeight: legend.dashed ? 2 : 10
            color: legend.swatch
        }
        Label {
            text: legend.label
            font: FluentTheme.bodySmall
            color: FluentTheme.secondaryText
        }
    }

    RefreshableList {
        objectName: "historyList"
        anchors.fill: parent
        refreshAction: function() { view.reload(); }

        SectionLabel { label: L10n.t("history_chart_title") }
        Card {
            objectName: "historyChartCard"
            width: parent.width
            ColumnLayout {
                width: parent.width
                spacing: 8
                HistoryChart {
                    objectName: "historyChart"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 150
                    view: view
                    title: L10n.t("history_chart_title")
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 16
                    Legend { label: L10n.t("history_chart_data"); swatch: FluentTheme.primary }
                    Legend { label: L10n.t("history_chart_time"); swatch: FluentTheme.text; dashed: true }
                }
                Label {
                    objectName: "historyTotal"
                    Layout.fillWidth: true
                    text: view.totalText
                    font: FluentTheme.bodyMedium
                    wrapMode: Text.Wrap
                }
            }
        }

        SectionLabel { label: L10n.t("history_pace") }
        Card {
            width: parent.width
            Label {
                objectName: "historyPace"
                width: parent.width
                text: view.paceText
                font: FluentTheme.bodyMedium
                wrapMode: Text.Wrap
            }
        }

        SectionLabel { label: L10n.t("history_sessions") }
        Card {
            objectName: "historySessionsCard"
            width: parent.width
            contentPadding: 8
            ColumnLayout {
                objectName: "historySessions"
                width: parent.width
                spacing: 0
                Accessible.role: Accessible.List
                Accessible.name: L10n.t("history_sessions")
                Label {
                    Layout.fillWidth: true
                    Layout.margins: 8
                    visible: view.sessions.count === 0
                    text: L10n.t("history_no_sessions")
                    color: FluentTheme.secondaryText
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: view.sessions
                    delegate: ColumnLayout {
                        id: entry
                        required property int index
                        required property string account
                        required property string plan
                        required property string startText
                        required property string endReasonText
                        required property string dataText
                        required property string timeText
                        required property string accessibleText
                        Layout.fillWidth: true
                        spacing: 2
                        Accessible.role: Accessible.ListItem
                        Accessible.name: entry.accessibleText
                        Divider {
                            Layout.fillWidth: true
                            visible: entry.index > 0
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                            Layout.topMargin: 6
                            Label {
                                Layout.fillWidth: true
                                text: entry.account + (entry.plan.length > 0 ? " · " + entry.plan : "")
                                font: FluentTheme.labelLarge
                                elide: Text.ElideRight
                                Accessible.ignored: true
                            }
                            Label {
                                text: entry.endReasonText
                                font: FluentTheme.bodySmall
                                color: FluentTheme.secondaryText
                                Accessible.ignored: true
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                            text: entry.startText + "   " + entry.timeText
                            font: FluentTheme.bodySmall
                            color: FluentTheme.secondaryText
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                            Layout.bottomMargin: 6
                            text: entry.dataText
                            font: FluentTheme.bodySmall
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }

        Button {
            objectName: "historyExportButton"
            x: 16
            width: parent.width - 32
            text: L10n.t("history_export")
            enabled: view.sessions.count > 0
            onClicked: screen.exportCsv()
        }
        Item { width: 1; height: 16 }
    }
}
