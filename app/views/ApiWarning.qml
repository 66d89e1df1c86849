import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The figures come from the status page because the router's API failed: why, and the
// way to the settings.
Card {
    id: warning
    objectName: "apiWarning"
    property string messageKey
    signal settingsRequested()

    color: FluentTheme.errorContainer
    borderColor: FluentTheme.errorContainer

    ColumnLayout {
        width: parent.width
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: "cloud_off"
                color: FluentTheme.errorContainerForeground
            }
            Label {
                Layout.fillWidth: true
                text: L10n.t("rest_unavailable")
                font: FluentTheme.titleSmall
                color: FluentTheme.errorContainerForeground
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: "apiWarningMessage"
            Layout.fillWidth: true
            text: L10n.t(warning.messageKey)
            font: FluentTheme.bodySmall
            color: FluentTheme.errorContainerForeground
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: L10n.t("rest_fallback_note")
            font: FluentTheme.bodySmall
            color: FluentTheme.errorContainerForeground
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "apiWarningSettings"
            outlined: true
            glyph: "tune"
            text: L10n.t("settings")
            contentColor: FluentTheme.errorContainerForeground
            onClicked: warning.settingsRequested()
        }
    }
}
