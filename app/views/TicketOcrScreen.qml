import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Where the voucher code printed on a ticket would be read. The desktop has no text
// recognition: the screen shows what to do and offers the QR screen, and is left by the
// back action, which returns nothing.
Page {
    id: screen
    objectName: "ticketOcrScreen"
    signal finished(var result)

    title: L10n.t("scan_text")
    header: AppBar {
        title: screen.title
        showBack: true
        backTooltip: L10n.t("back")
        onBackRequested: screen.finished(undefined)
        ToolButton {
            objectName: "switchToQr"
            glyph: "qr_code_scanner"
            tooltip: L10n.t("scan_qr")
            onClicked: Navigator.openPage(qrScanScreen, {})
        }
    }

    Component { id: qrScanScreen; QrScanScreen {} }

    Label {
        objectName: "scanTextMessage"
        anchors.centerIn: parent
        width: parent.width - 64
        text: L10n.t("scan_text_hint")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
