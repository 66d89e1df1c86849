import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Reads the voucher code printed on a ticket. The desktop has no text recognition: the
// screen shows what to do and offers the QR screen; a code read there is handed on to this
// screen's caller. The message says a reading failed only once one did.
Page {
    id: screen
    objectName: "ticketOcrScreen"
    signal finished(var result)
    // Why the last reading failed (a catalog key); empty while none was tried.
    property string failureKey: ""
    property bool alive: true
    Component.onDestruction: alive = false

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
            onClicked: screen.switchToQr()
        }
    }

    function switchToQr() {
        const self = screen;
        Navigator.openPage(qrScanScreen, {}, function(code) {
            if (code && self.alive)
                screen.finished(code);
        });
    }

    Component { id: qrScanScreen; QrScanScreen {} }

    Label {
        objectName: "scanTextMessage"
        anchors.centerIn: parent
        width: parent.width - 64
        text: L10n.t(screen.failureKey.length > 0 ? screen.failureKey : "scan_text_hint")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
