import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The zone's router answers neither on its API nor on its status page: say so, say when
// the figures shown were read, and offer to try again.
Card {
    id: card
    objectName: "routerUnreachable"
    // The time of the last reading ("12:03"); empty when nothing was ever read.
    property string lastRead
    // When the latest attempt ended ("12:05:31"), so that each attempt shows.
    property string lastAttempt
    property bool retrying: false
    signal retryRequested()
    Component.onCompleted: ScreenReader.announce(card, L10n.t("router_unreachable"), true)

    color: FluentTheme.errorContainer
    borderColor: FluentTheme.errorContainer

    ColumnLayout {
        width: parent.width
        spacing: 8
        // An alert (the card, a control, keeps its frame role before Qt 6.8).
        Accessible.role: Accessible.AlertMessage
        Accessible.name: L10n.t("router_unreachable")
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon {
                name: "router"
                color: FluentTheme.errorContainerForeground
            }
            Label {
                objectName: "routerUnreachableTitle"
                Layout.fillWidth: true
                text: L10n.t("router_unreachable")
                font: FluentTheme.titleSmall
                color: FluentTheme.errorContainerForeground
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            text: L10n.t("router_unreachable_hint")
            font: FluentTheme.bodySmall
            color: FluentTheme.errorContainerForeground
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "lastRead"
            Layout.fillWidth: true
            visible: card.lastRead.length > 0
            text: L10n.t("last_read") + card.lastRead
            font: FluentTheme.bodySmall
            color: FluentTheme.errorContainerForeground
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "lastAttempt"
            Layout.fillWidth: true
            visible: card.lastAttempt.length > 0 || card.retrying
            text: card.retrying ? L10n.t("retrying") : L10n.t("last_attempt") + card.lastAttempt
            font: FluentTheme.bodySmall
            color: FluentTheme.errorContainerForeground
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "retryButton"
            outlined: true
            glyph: "refresh"
            busy: card.retrying
            enabled: !card.retrying
            text: L10n.t("retry")
            contentColor: FluentTheme.errorContainerForeground
            onClicked: card.retryRequested()
        }
    }
}
