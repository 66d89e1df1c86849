import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The zone this installation serves, and the line that tests the router's API.
Card {
    id: card
    objectName: "zoneInfoCard"
    property string zoneName
    property string ssid
    property string zoneId
    property string apiEndpoint
    // The zone's API port is no port: the API is reached on 8728, and the card says so.
    property bool apiPortRefused
    signal testApiRequested()

    ColumnLayout {
        width: parent.width
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: "lock"
                color: FluentTheme.primary
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("zone_info")
                font: FluentTheme.titleSmall
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            text: L10n.t("zone_info_helper")
            font: FluentTheme.bodySmall
            color: FluentTheme.secondaryText
            wrapMode: Text.Wrap
        }
        ListTile {
            Layout.fillWidth: true
            tappable: false
            glyph: "apps"
            text: card.zoneName
        }
        ListTile {
            objectName: "zoneSsid"
            Layout.fillWidth: true
            tappable: false
            glyph: "wifi"
            text: card.ssid
            subtitle: L10n.t("zone") + L10n.t("zone_separator") + card.zoneId
        }
        Divider { Layout.fillWidth: true }
        ListTile {
            objectName: "apiTestLine"
            Layout.fillWidth: true
            glyph: "network_check"
            text: L10n.t("test_connection")
            subtitle: card.apiEndpoint
            trailing: Icon {
                name: "play_arrow"
                color: FluentTheme.secondaryText
            }
            onClicked: card.testApiRequested()
        }
        Label {
            objectName: "apiPortRefused"
            Layout.fillWidth: true
            visible: card.apiPortRefused
            text: L10n.t("api_port_invalid")
            font: FluentTheme.bodySmall
            color: FluentTheme.error
            wrapMode: Text.Wrap
        }
    }
}
