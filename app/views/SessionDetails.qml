import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The show/hide details button and, while unfolded, the statistics card. The folding
// lives as long as the panel stays on screen.
ColumnLayout {
    id: details
    objectName: "sessionDetails"
    property HomeView view
    property bool expanded: false
    spacing: 8

    Button {
        objectName: "detailsToggle"
        Layout.fillWidth: true
        Layout.leftMargin: FluentTheme.cardMargin
        Layout.rightMargin: FluentTheme.cardMargin
        Layout.topMargin: 4
        outlined: true
        glyph: details.expanded ? "unfold_less" : "unfold_more"
        text: L10n.t(details.expanded ? "hide_details" : "show_details")
        onClicked: details.expanded = !details.expanded
    }
    SessionStatsCard {
        visible: details.expanded
        Layout.fillWidth: true
        Layout.topMargin: -FluentTheme.cardMargin
        rows: details.view.statsRows
        planRows: details.view.planRows
        sourceKey: details.view.sourceKey
        modeKey: details.view.modeKey
        titleKey: details.view.lastKnown ? "last_known_state" : "session_title"
    }
}
