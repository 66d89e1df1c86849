import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Below the status banner: why there is no session, and the two ways to start one.
Card {
    id: empty
    objectName: "emptyState"
    property bool expired: false
    // Off while the router cannot be reached: then nobody knows there is no session.
    property bool showHint: true
    // A purchase page to offer: once the voucher is over, buying one is the way on.
    property bool canBuy: false
    readonly property bool buyFirst: expired && canBuy
    signal connectRequested()
    signal scanRequested()
    signal buyRequested()

    ColumnLayout {
        width: parent.width
        spacing: 12
        Icon {
            objectName: "emptyIcon"
            Layout.alignment: Qt.AlignHCenter
            visible: empty.showHint
            name: empty.expired ? "event_busy" : "wifi_off"
            size: 40
            color: empty.expired ? FluentTheme.error : FluentTheme.muted
        }
        Label {
            objectName: "emptyText"
            Layout.fillWidth: true
            visible: empty.showHint
            text: L10n.t(empty.expired ? "voucher_expired_hint" : "no_session")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ConnectionActionButton {
            Layout.fillWidth: true
            visible: empty.buyFirst
            glyph: "shopping_bag"
            text: L10n.t("buy")
            onClicked: empty.buyRequested()
        }
        ConnectionActionButton {
            Layout.fillWidth: true
            visible: !empty.buyFirst
            glyph: "wifi_password"
            text: L10n.t("connect")
            onClicked: empty.connectRequested()
        }
        // With buying first, connecting (with a new code) comes second.
        Button {
            objectName: "connectSecondButton"
            Layout.fillWidth: true
            Layout.minimumHeight: 48
            visible: empty.buyFirst
            outlined: true
            glyph: "wifi_password"
            text: L10n.t("connect")
            onClicked: empty.connectRequested()
        }
        Button {
            objectName: "scanTicketButton"
            Layout.fillWidth: true
            Layout.minimumHeight: 48
            outlined: true
            glyph: "document_scanner"
            text: L10n.t("scan_text")
            onClicked: empty.scanRequested()
        }
    }
}
