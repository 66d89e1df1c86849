import QtQuick
import QtQuick.Layouts
import VorlaFluent
import Vorla

// Below the session: a voucher kept ready for when this one ends (its code is never shown),
// and the way to remove it.
Card {
    id: card
    objectName: "nextVoucherCard"
    signal removeRequested()

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignTop
                name: "key"
                color: FluentTheme.accent
            }
            Label {
                objectName: "nextVoucherWaiting"
                Layout.fillWidth: true
                text: L10n.t("next_voucher_waiting")
                wrapMode: Text.Wrap
            }
        }
        Button {
            objectName: "removeNextVoucherButton"
            Layout.fillWidth: true
            outlined: true
            text: L10n.t("next_voucher_remove")
            onClicked: card.removeRequested()
        }
    }
}
