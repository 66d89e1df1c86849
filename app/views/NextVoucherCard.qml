import QtQuick
import QtQuick.Layouts
import VorlaFluent
import Vorla

// Below the session hero: a voucher kept ready for when this one ends. Without one, the way
// to enter it; with one, that it waits (its code is never shown) and the way to remove it.
Card {
    id: card
    objectName: "nextVoucherCard"
    property bool waiting: false
    property bool busy: false
    signal addRequested()
    signal removeRequested()

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            visible: card.waiting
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
            objectName: card.waiting ? "removeNextVoucherButton" : "addNextVoucherButton"
            Layout.fillWidth: true
            outlined: true
            glyph: card.waiting ? "" : "key"
            busy: card.busy
            enabled: !card.busy
            text: L10n.t(card.waiting ? "next_voucher_remove" : "next_voucher")
            onClicked: card.waiting ? card.removeRequested() : card.addRequested()
        }
    }
}
