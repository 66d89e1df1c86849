import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent

// A modal wait that only the flow which opened it closes.
Dialog {
    id: dialog
    objectName: "connectingDialog"
    property string message
    signal finished(var result)

    closePolicy: Popup.NoAutoClose
    padding: 24
    topPadding: 24
    bottomPadding: 24

    contentItem: RowLayout {
        spacing: 16
        BusyIndicator {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 24
            implicitHeight: 24
            strokeWidth: 3
            running: true
        }
        Label {
            objectName: "connectingMessage"
            Layout.fillWidth: true
            text: dialog.message
            font: FluentTheme.bodyLarge
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
