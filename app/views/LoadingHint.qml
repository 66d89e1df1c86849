import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Before the first reading: a spinner while a refresh runs, and what the screen will show.
Card {
    id: hint
    objectName: "loadingHint"
    property bool loading: false

    RowLayout {
        width: parent.width
        spacing: 12
        Item {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 20
            implicitHeight: 20
            BusyIndicator {
                objectName: "loadingSpinner"
                anchors.centerIn: parent
                width: 18
                height: 18
                strokeWidth: 2.5
                visible: hint.loading
                running: hint.loading
            }
            Icon {
                anchors.centerIn: parent
                visible: !hint.loading
                name: "wifi_tethering"
                color: FluentTheme.muted
            }
        }
        Label {
            Layout.fillWidth: true
            text: L10n.t("session_help")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: FluentTheme.bodyMedium
        }
    }
}
