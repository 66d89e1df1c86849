import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Templates as T
import VorlaFluent
import Vorla

// Logs the computer in with a voucher code or a member account. It stays open, showing
// the account's message, until the session is active, and then finishes with true.
// Dismissing it (also during an attempt) finishes with false. Opened for the next voucher
// (while a session runs), it keeps the code for when the current voucher ends instead, and
// finishes with true once it is kept.
Dialog {
    id: dialog
    objectName: "connectDialog"
    signal finished(var result)

    property bool busy: false
    property string error: ""
    property bool hasError: false
    readonly property bool isOpen: visible && !closing
    property bool closing: false
    property bool alive: true
    // The pause before an attempt starts (ms); tests may shorten it.
    property int submitPause: 50
    // Text typed while the Wi-Fi step ran: it starts the voucher field.
    property string initialVoucher: ""
    // Something the Wi-Fi step wants the user to know (a refused location access).
    property string notice: ""
    // The code entered is the next voucher, not a login.
    property bool nextVoucher: false

    title: L10n.t(nextVoucher ? "next_voucher" : "connect")

    function finish(result) {
        if (closing)
            return;
        closing = true;
        finished(result);
        close();
    }

    function submit() {
        if (busy)
            return;
        busy = true;
        hasError = false;
        error = "";
        pause.restart();
    }

    function attempt() {
        if (!isOpen)
            return;
        const self = dialog;
        const member = tabs.currentIndex === 1;
        const task = nextVoucher ? SessionAccount.setNextVoucherAsync(voucher.text)
                   : member ? SessionAccount.loginAsync(username.text, password.text, false,
                                                        remember.checked)
                            : SessionAccount.loginAsync(voucher.text, voucher.text, true);
        task.then(function(result) {
            if (self.alive && self.isOpen)
                self.attemptEnded(result);
        });
    }

    // The attempt's own outcome decides: a reading that a poll tick stored meanwhile says
    // nothing about this login.
    function attemptEnded(result: commandResult) {
        if (result.success) {
            finish(true);
            return;
        }
        // A used-up voucher is no typing mistake: the home screen takes over, with its
        // expired state and the way to buy another.
        if (result.key === "login_uptime_limit" || result.key === "login_traffic_limit") {
            Navigator.showSnackBar(result.message);
            finish(false);
            return;
        }
        busy = false;
        error = result.message;
        hasError = true;
    }

    function connectWithCode(code) {
        if (!isOpen)
            return;
        busy = true;
        hasError = false;
        error = "";
        const self = dialog;
        const task = nextVoucher ? SessionAccount.setNextVoucherAsync(code)
                                 : SessionAccount.loginAsync(code, code, true);
        task.then(function(result) {
            if (self.alive && self.isOpen)
                self.attemptEnded(result);
        });
    }

    function scan(component) {
        const self = dialog;
        Navigator.openPage(component, {}, function(code) {
            if (code && self.alive && self.isOpen)
                self.connectWithCode(code);
        });
    }

    // 50 ms, then one turn of the event loop, before the attempt starts.
    Timer {
        id: pause
        interval: dialog.submitPause
        onTriggered: yieldOnce.start()
    }
    Timer {
        id: yieldOnce
        interval: 0
        onTriggered: dialog.attempt()
    }

    contentItem: ColumnLayout {
        spacing: 12
        // Enter that no control of the form takes (on the selector bar, say) presses the
        // default button, as in Windows dialogs.
        Keys.onReturnPressed: {
            if (!dialog.busy)
                dialog.submit();
        }
        Keys.onEnterPressed: {
            if (!dialog.busy)
                dialog.submit();
        }

        Frame {
            objectName: "connectNotice"
            Layout.fillWidth: true
            visible: dialog.notice.length > 0
            padding: 8
            background: Rectangle {
                color: FluentTheme.errorContainer
                radius: FluentTheme.radius
            }
            contentItem: ColumnLayout {
                spacing: 4
                RowLayout {
                    spacing: 8
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "location_off"
                        color: FluentTheme.errorContainerForeground
                    }
                    Label {
                        objectName: "connectNoticeText"
                        Layout.fillWidth: true
                        text: dialog.notice
                        font: FluentTheme.bodySmall
                        color: FluentTheme.errorContainerForeground
                        wrapMode: Text.Wrap
                    }
                }
                Button {
                    objectName: "locationSettingsButton"
                    visible: Links.canOpenLocationSettings
                    flat: true
                    text: L10n.t("wifi_location_settings")
                    contentColor: FluentTheme.errorContainerForeground
                    onClicked: Links.openLocationSettingsAsync()
                }
            }
        }

        Label {
            objectName: "connectHint"
            Layout.fillWidth: true
            text: L10n.t(dialog.nextVoucher ? "next_voucher_hint" : "connect_hint")
            font: FluentTheme.bodySmall
            color: FluentTheme.secondaryText
            wrapMode: Text.Wrap
        }

        SelectorBar {
            id: tabs
            objectName: "connectTabs"
            Layout.fillWidth: true
            visible: !dialog.nextVoucher
            SelectorBarItem { objectName: "voucherTab"; text: L10n.t("voucher_tab") }
            SelectorBarItem { objectName: "memberTab"; text: L10n.t("member_tab") }
            onCurrentIndexChanged: {
                if (currentIndex === 1)
                    dialog.usernameFocusPending = true;
            }
        }

        // The taller form's height, so that the dialog keeps its size when the tab changes
        // (and the member form fits at a larger text size).
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(voucherForm.implicitHeight, memberForm.implicitHeight)

            ColumnLayout {
                id: voucherForm
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                spacing: 8
                opacity: tabs.currentIndex === 0 ? 1 : 0
                visible: opacity > 0
                enabled: tabs.currentIndex === 0
                Behavior on opacity { NumberAnimation { duration: FluentTheme.duration(150) } }
                TextField {
                    id: voucher
                    objectName: "voucherField"
                    Layout.fillWidth: true
                    label: L10n.t("voucher_code")
                    text: dialog.initialVoucher
                    onAccepted: {
                        if (!dialog.busy)
                            dialog.submit();
                    }
                }
            }

            ColumnLayout {
                id: memberForm
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                spacing: 8
                opacity: tabs.currentIndex === 1 ? 1 : 0
                visible: opacity > 0
                enabled: tabs.currentIndex === 1
                Behavior on opacity { NumberAnimation { duration: FluentTheme.duration(150) } }
                TextField {
                    id: username
                    objectName: "usernameField"
                    Layout.fillWidth: true
                    label: L10n.t("username")
                    text: SessionAccount.rememberedUser
                    onAccepted: password.forceActiveFocus()
                }
                TextField {
                    id: password
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    // A remembered password stays with the account: left empty, it is the one
                    // used for the remembered user.
                    readonly property bool remembered: SessionAccount.passwordRemembered
                        && text.length === 0 && username.text.trim() === SessionAccount.rememberedUser
                    label: L10n.t(remembered ? "password_remembered" : "password")
                    echoMode: TextInput.Password
                    onAccepted: {
                        if (!dialog.busy)
                            dialog.submit();
                    }
                }
                Switch {
                    id: remember
                    objectName: "rememberSwitch"
                    text: L10n.t("remember_me")
                    Accessible.name: text
                    checked: SessionAccount.rememberedUser.length > 0
                }
            }
        }

        Button {
            objectName: "scanTextButton"
            Layout.fillWidth: true
            outlined: true
            glyph: "document_scanner"
            text: L10n.t("scan_text")
            enabled: !dialog.busy
            onClicked: dialog.scan(ticketOcrScreen)
        }
        Button {
            objectName: "scanQrButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: L10n.t("scan_qr")
            enabled: !dialog.busy
            onClicked: dialog.scan(qrScanScreen)
        }
        // The error line keeps its room while it is cleared for a new attempt, so that the
        // dialog does not jump when the line goes and comes back.
        Item {
            Layout.fillWidth: true
            implicitHeight: errorLine.implicitHeight
            Label {
                id: errorLine
                objectName: "connectError"
                property string lastError
                width: parent.width
                visible: dialog.hasError
                text: dialog.hasError ? dialog.error : lastError
                color: FluentTheme.error
                wrapMode: Text.Wrap
                onTextChanged: errorLine.lastError = errorLine.text
            }
        }
    }

    // Connect runs an attempt and leaves the dialog open, so it is not the box's accept
    // role (which would close it); Cancel has the reject role.
    footer: DialogButtonBox {
        Button {
            objectName: "connectButton"
            DialogButtonBox.buttonRole: T.DialogButtonBox.ActionRole // qmllint disable
            glyph: dialog.nextVoucher ? "key" : "wifi_password"
            busy: dialog.busy
            text: L10n.t(dialog.nextVoucher ? "next_voucher_save" : "connect")
            enabled: !dialog.busy
            onClicked: dialog.submit()
        }
        Button {
            objectName: "cancelButton"
            DialogButtonBox.buttonRole: T.DialogButtonBox.RejectRole // qmllint disable
            outlined: true
            text: L10n.t("cancel")
            enabled: !dialog.busy
            onClicked: dialog.finish(false)
        }
    }

    Component { id: ticketOcrScreen; TicketOcrScreen {} }
    Component { id: qrScanScreen; QrScanScreen {} }

    // The voucher field takes the focus after the dialog's first frame, the user-name field
    // after the next frame once the member tab is chosen.
    property bool voucherFocusPending: false
    property bool usernameFocusPending: false
    Connections {
        target: dialog.parent ? dialog.parent.Window.window : null
        enabled: dialog.voucherFocusPending || dialog.usernameFocusPending
        function onFrameSwapped() {
            if (dialog.voucherFocusPending) {
                dialog.voucherFocusPending = false;
                if (dialog.isOpen && tabs.currentIndex === 0)
                    voucher.forceActiveFocus();
            }
            if (dialog.usernameFocusPending) {
                dialog.usernameFocusPending = false;
                if (dialog.isOpen && tabs.currentIndex === 1)
                    username.forceActiveFocus();
            }
        }
    }
    onAboutToShow: voucherFocusPending = true
    onAboutToHide: closing = true
    onClosed: closing = true
    Component.onDestruction: alive = false
}
