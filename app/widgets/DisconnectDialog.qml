import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// Asks for confirmation before the logout; disconnects nothing itself.
Dialog {
    id: dialog
    objectName: "disconnectDialog"
    signal finished(var result)

    title: L10n.t("disconnect")
    // Enter presses the focused button: the confirmation at first, Cancel once tabbed to.
    onOpened: confirm.forceActiveFocus(Qt.TabFocusReason)

    function answer(result) {
        finished(result);
        close();
    }

    contentItem: Label {
        text: L10n.t("disconnect_confirm")
        wrapMode: Text.Wrap
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 16
        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            Button {
                objectName: "disconnectCancel"
                // A standard button, as in Windows dialogs; not a text link.
                outlined: true
                text: L10n.t("cancel")
                onClicked: dialog.answer(false)
            }
            Button {
                id: confirm
                objectName: "disconnectConfirm"
                fillColor: FluentTheme.errorSolid
                contentColor: FluentTheme.errorSolidForeground
                text: L10n.t("disconnect")
                onClicked: dialog.answer(true)
            }
        }
    }
}
