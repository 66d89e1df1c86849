import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// No active session: disconnected or expired, and the network last seen.
Card {
    id: banner
    objectName: "statusBanner"
    property bool expired: false
    property string ssid
    // False when the computer is on none of the zone's networks: ssid is then only the
    // one it was last on, and the line says so instead of naming it.
    property bool onNetwork: true

    RowLayout {
        width: parent.width
        spacing: 12
        Icon {
            objectName: "statusIcon"
            name: banner.expired ? "event_busy" : "info_outline"
            size: 28
            color: banner.expired ? FluentTheme.error : FluentTheme.muted
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "statusTitle"
                Layout.fillWidth: true
                text: L10n.t(banner.expired ? "expired" : "disconnected")
                font.family: FluentTheme.fontFamily
                font.pixelSize: FluentTheme.textSize(18)
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                objectName: "statusNetwork"
                Layout.fillWidth: true
                text: banner.onNetwork ? L10n.t("network") + banner.ssid : L10n.t("network_none")
                font: FluentTheme.bodySmall
                color: FluentTheme.secondaryText
                elide: Text.ElideRight
            }
        }
    }
}
