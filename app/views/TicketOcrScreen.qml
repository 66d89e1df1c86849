import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Reads the voucher code printed on a ticket. The desktop has no text recognition: the
// screen says the code could not be read and offers the QR screen; a code read there is
// handed on to this screen's caller.
Page {
    id: screen
    objectName: "ticketOcrScreen"
    signal finished(var result)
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
        objectName: "scanTextError"
        anchors.centerIn: parent
        width: parent.width - 64
        text: L10n.t("scan_text_error")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
