import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Templates as T
import VorlaFluent
import Vorla

// Asks for confirmation before the logout; disconnects nothing itself.
Dialog {
    id: dialog
    objectName: "disconnectDialog"
    signal finished(var result)

    title: L10n.t("disconnect")
    // Logging out ends a paid session: the safe choice is the default, so Enter (and Enter
    // again) keeps the session; the logout is one Tab away, or its Alt key, or a click.
    onOpened: cancel.forceActiveFocus(Qt.TabFocusReason)

    // Each button has its Alt key in every language.
    readonly property string confirmLabel: Mnemonics.assign([L10n.t("disconnect"), L10n.t("cancel")])[0]
    readonly property string cancelLabel: Mnemonics.assign([L10n.t("disconnect"), L10n.t("cancel")])[1]

    function answer(result) {
        finished(result);
        close();
    }

    contentItem: Label {
        text: L10n.t("disconnect_confirm")
        wrapMode: Text.Wrap
    }

    // The confirmation answers from its own click, before anything closes the dialog (an
    // accept role would close it first); Cancel has the reject role and answers false.
    footer: DialogButtonBox {
        Button {
            id: confirm
            objectName: "disconnectConfirm"
            DialogButtonBox.buttonRole: T.DialogButtonBox.ActionRole // qmllint disable
            fillColor: FluentTheme.errorSolid
            contentColor: FluentTheme.errorSolidForeground
            text: dialog.confirmLabel
            onClicked: dialog.answer(true)
        }
        Button {
            id: cancel
            objectName: "disconnectCancel"
            DialogButtonBox.buttonRole: T.DialogButtonBox.RejectRole // qmllint disable
            outlined: true
            text: dialog.cancelLabel
            onClicked: dialog.answer(false)
        }
    }
}
