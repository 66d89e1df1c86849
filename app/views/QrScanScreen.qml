import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Where the QR code of a voucher ticket would be read. The desktop has no camera
// scanning: the screen shows what to do and is left by the back action, which returns
// nothing.
Page {
    id: screen
    objectName: "qrScanScreen"
    signal finished(var result)

    title: L10n.t("scan_qr")
    header: AppBar {
        title: screen.title
        showBack: true
        backTooltip: L10n.t("back")
        onBackRequested: screen.finished(undefined)
    }

    component ScanMessage: ColumnLayout {
        id: panel
        property string icon
        property string message
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: panel.icon
            size: 48
            color: FluentTheme.muted
        }
        Label {
            Layout.fillWidth: true
            text: panel.message
            font: FluentTheme.bodyMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    ScanMessage {
        objectName: "scanMessage"
        anchors.centerIn: parent
        width: parent.width - 64
        icon: "camera"
        message: L10n.t("scan_hint")
    }
}
