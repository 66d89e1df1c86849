import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Buy a voucher on the zone's purchase page.
Card {
    id: card
    objectName: "purchaseCard"
    signal buyRequested()

    RowLayout {
        width: parent.width
        spacing: 12
        Icon {
            name: "shopping_bag"
            size: 24
            color: FluentTheme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: L10n.t("buy_voucher")
                font.family: FluentTheme.fontFamily
                font.pixelSize: FluentTheme.textSize(13)
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("buy_voucher_hint")
                font: FluentTheme.bodySmall
                color: FluentTheme.muted
                wrapMode: Text.Wrap
            }
        }
        Button {
            objectName: "buyButton"
            implicitHeight: 40
            leftPadding: 12
            rightPadding: 12
            glyph: "open_in_new"
            glyphSize: 16
            text: L10n.t("buy")
            onClicked: card.buyRequested()
        }
    }
}
