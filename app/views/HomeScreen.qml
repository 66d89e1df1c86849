import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The first and main screen: the state of the hotspot session and every action on it.
// After its first frame it starts the poll and one automatic Wi-Fi attempt.
Page {
    id: screen
    objectName: "homeScreen"

    // Flipped when the screen goes, so that a flow resuming after a wait touches nothing.
    property var life: ({ alive: true })
    property bool started: false

    HomeView {
        id: homeView
        controller: SessionController
    }

    header: AppBar {
        title: homeView.zoneName
        centerTitle: true
        ToolButton {
            objectName: "refreshButton"
            glyph: "refresh"
            tooltip: L10n.t("refresh")
            enabled: !SessionController.loading
            onClicked: SessionController.refreshAsync()
        }
        ToolButton {
            objectName: "infoButton"
            glyph: "info_outline"
            tooltip: L10n.t("info")
            onClicked: Navigator.push(infoScreen)
        }
        ToolButton {
            objectName: "settingsButton"
            glyph: "settings"
            tooltip: L10n.t("settings")
            onClicked: Navigator.push(settingsScreen)
        }
    }

    RefreshableList {
        id: list
        objectName: "homeList"
        anchors.fill: parent
        refreshAction: function() { return SessionController.refreshAsync(); }

        Loader {
            objectName: "loadingBlock"
            width: parent.width
            active: homeView.stateBlock === HomeView.Loading
            visible: active
            sourceComponent: LoadingHint {
                loading: SessionController.loading
            }
        }
        Loader {
            objectName: "sessionBlock"
            width: parent.width
            active: homeView.stateBlock === HomeView.Session
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 0
                SessionHero {
                    Layout.fillWidth: true
                    view: homeView
                    ssid: SessionController.currentSsid
                }
                DisconnectCard {
                    Layout.fillWidth: true
                    onDisconnectRequested: screen.toggleConnection(true)
                }
                SessionDetails {
                    Layout.fillWidth: true
                    view: homeView
                }
            }
        }
        Loader {
            objectName: "noSessionBlock"
            width: parent.width
            active: homeView.stateBlock === HomeView.NoSession
            visible: active
            sourceComponent: ColumnLayout {
                spacing: 0
                StatusBanner {
                    Layout.fillWidth: true
                    expired: SessionController.voucherExpired
                    ssid: SessionController.currentSsid
                }
                EmptyState {
                    Layout.fillWidth: true
                    expired: SessionController.voucherExpired
                    onConnectRequested: screen.toggleConnection(false)
                    onScanRequested: screen.scanTicket()
                }
            }
        }
        PurchaseCard {
            width: parent.width
            visible: homeView.showPurchase
            onBuyRequested: screen.openPurchase()
        }
        Loader {
            width: parent.width
            active: homeView.restWarningKey.length > 0
            visible: active
            sourceComponent: RestWarning {
                messageKey: homeView.restWarningKey
                onSettingsRequested: Navigator.push(settingsScreen)
            }
        }
        Label {
            objectName: "errorLine"
            width: parent.width
            visible: homeView.errorText.length > 0
            leftPadding: FluentTheme.cardMargin
            rightPadding: FluentTheme.cardMargin
            topPadding: 8
            bottomPadding: 8
            text: L10n.t("error_prefix") + homeView.errorText
            color: FluentTheme.error
            wrapMode: Text.Wrap
        }
    }

    Component { id: infoScreen; InfoScreen {} }
    Component { id: settingsScreen; SettingsScreen {} }
    Component { id: connectDialog; ConnectDialog {} }
    Component { id: disconnectDialog; DisconnectDialog {} }
    Component { id: connectingDialog; ConnectingDialog {} }
    Component { id: ticketOcrScreen; TicketOcrScreen {} }

    function showMessage(text) {
        Navigator.showSnackBar(text);
    }

    // The Wi-Fi step of the connect and ticket flows: only with zone networks; a failure
    // is shown and ends the flow, otherwise next() goes on.
    function wifiStep(next) {
        if (SessionController.networkCount === 0) {
            next();
            return;
        }
        const life = screen.life;
        const waiting = Navigator.showDialog(connectingDialog, { message: L10n.t("wifi_connecting") });
        SessionController.ensureWifiConnectedAsync().then(function(message) {
            if (!life.alive)
                return;
            waiting.close();
            if (message !== undefined && message !== null && String(message).length > 0) {
                screen.showMessage(message);
                return;
            }
            // Where Wi-Fi cannot be managed, the user is told and the flow goes on.
            if (SessionController.wifiNotice !== undefined)
                screen.showMessage(SessionController.wifiNotice);
            next();
        });
    }

    function toggleConnection(sessionActive) {
        const life = screen.life;
        if (sessionActive) {
            Navigator.showDialog(disconnectDialog, {}, function(confirmed) {
                if (!confirmed || !life.alive)
                    return;
                SessionController.disconnectAsync().then(function(message) {
                    if (life.alive)
                        screen.showMessage(message);
                });
            });
            return;
        }
        wifiStep(function() {
            Navigator.showDialog(connectDialog, {}, function(connected) {
                if (connected && life.alive)
                    screen.showMessage(L10n.t("connect_success"));
            });
        });
    }

    function scanTicket() {
        const life = screen.life;
        wifiStep(function() {
            if (!life.alive)
                return;
            Navigator.openPage(ticketOcrScreen, {}, function(code) {
                if (!code || !life.alive)
                    return;
                const waiting = Navigator.showDialog(connectingDialog, { message: L10n.t("qr_connecting") });
                SessionController.connectAsync(code, code, true).then(function(message) {
                    if (!life.alive)
                        return;
                    waiting.close();
                    // The snapshot decides, not the message.
                    screen.showMessage(homeView.stateBlock === HomeView.Session ? L10n.t("connect_success")
                                                                           : message);
                });
            });
        });
    }

    function openPurchase() {
        if (!homeView.showPurchase)
            return;
        const life = screen.life;
        Links.openPurchaseAsync(homeView.purchaseUrl).then(function(opened) {
            if (!opened && life.alive)
                screen.showMessage(L10n.t("url_open_failed"));
        });
    }

    // After the first frame: the poll, then one Wi-Fi attempt whose message is not shown.
    Connections {
        target: screen.Window.window
        enabled: !screen.started
        function onFrameSwapped() {
            screen.started = true;
            SessionController.startPolling();
            SessionController.ensureWifiConnectedAsync();
        }
    }

    // The notification-area icon's connect or disconnect entry: the same dialogs.
    Connections {
        target: DesktopShell
        function onConnectionToggleRequested() {
            screen.toggleConnection(homeView.stateBlock === HomeView.Session);
        }
    }

    Component.onDestruction: {
        life.alive = false;
        SessionController.stopPolling();
    }
}
