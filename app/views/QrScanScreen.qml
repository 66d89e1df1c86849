import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Reads the QR code of a voucher ticket. The desktop has no camera scanning: the screen
// shows what to do and is left by the back action, which returns nothing. The message says
// the camera failed only once an attempt to use it did.
Page {
    id: screen
    objectName: "qrScanScreen"
    signal finished(var result)
    // Why the last attempt failed (a catalog key, "qr_camera_error"); empty while none was.
    property string failureKey: ""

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
        message: L10n.t(screen.failureKey.length > 0 ? screen.failureKey : "scan_hint")
    }
}
