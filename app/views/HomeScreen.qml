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

    // Flipped when the screen goes, so that a flow resuming after a wait touches nothing;
    // a flow holds the screen itself, whose properties read undefined once it is deleted.
    property bool alive: true
    property bool started: false
    // A Wi-Fi step runs: a second press of Se connecter (or of the ticket button) while it
    // checks the network, before any wait shows, starts nothing.
    property bool wifiStepRunning: false
    // Readings the user asked for (the refresh button, F5, the pull) that have not ended:
    // only these show the running bar. The poll's readings draw nothing unless a figure
    // changes.
    property int userReadings: 0

    HomeView {
        id: homeView
        controller: SessionController
        countdown: DesktopShell.countdown
    }

    title: homeView.zoneName
    header: AppBar {
        title: screen.title
        centerTitle: true
        // While a session runs: a voucher bought ahead, kept for when this one ends.
        ToolButton {
            objectName: "addNextVoucherButton"
            visible: homeView.stateBlock === HomeView.Session && !SessionAccount.hasNextVoucher
            glyph: "key"
            tooltip: L10n.t("next_voucher")
            onClicked: screen.addNextVoucher()
        }
        ToolButton {
            objectName: "refreshButton"
            glyph: "refresh"
            tooltip: L10n.t("refresh")
            enabled: screen.userReadings === 0
            onClicked: screen.refreshByUser()
        }
        ToolButton {
            objectName: "historyButton"
            glyph: "history"
            tooltip: L10n.t("history")
            onClicked: Navigator.push(screen.lazyComponent("HistoryScreen.qml"))
        }
        ToolButton {
            objectName: "infoButton"
            glyph: "info_outline"
            tooltip: L10n.t("info")
            onClicked: Navigator.push(screen.lazyComponent("InfoScreen.qml"))
        }
        ToolButton {
            objectName: "settingsButton"
            glyph: "settings"
            tooltip: L10n.t("settings")
            onClicked: Navigator.push(screen.lazyComponent("SettingsScreen.qml"))
        }
    }

    RefreshableList {
        id: list
        objectName: "homeList"
        anchors.fill: parent
        refreshAction: function() { return screen.refreshByUser(); }

        Loader {
            objectName: "unreachableBlock"
            width: parent.width
            active: homeView.routerUnreachable
            visible: active
            sourceComponent: RouterUnreachable {
                lastRead: homeView.lastReadText
                lastAttempt: homeView.lastAttemptText
                retrying: homeView.retrying
                onRetryRequested: screen.retry()
            }
        }
        Loader {
            objectName: "loadingBlock"
            width: parent.width
            active: homeView.stateBlock === HomeView.Loading
            visible: active
            sourceComponent: LoadingHint {
                loading: SessionMonitor.loading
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
                    ssid: WifiStep.currentSsid
                }
                DisconnectCard {
                    Layout.fillWidth: true
                    busy: SessionAccount.loggingOut
                    onDisconnectRequested: screen.toggleConnection(true)
                }
                SessionDetails {
                    Layout.fillWidth: true
                    view: homeView
                }
                NextVoucherCard {
                    Layout.fillWidth: true
                    visible: SessionAccount.hasNextVoucher
                    onRemoveRequested: SessionAccount.removeNextVoucherAsync()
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
                    // Not "disconnected" while nothing can be known.
                    visible: !homeView.routerUnreachable
                    expired: SessionAccount.voucherExpired
                    ssid: WifiStep.currentSsid
                    onNetwork: WifiStep.onZoneNetwork
                }
                EmptyState {
                    Layout.fillWidth: true
                    showHint: !homeView.routerUnreachable
                    expired: SessionAccount.voucherExpired
                    canBuy: homeView.showPurchase
                    onConnectRequested: screen.toggleConnection(false)
                    onScanRequested: screen.scanTicket()
                    onBuyRequested: screen.openPurchase()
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
            active: homeView.apiWarningKey.length > 0
            visible: active
            sourceComponent: ApiWarning {
                messageKey: homeView.apiWarningKey
                onSettingsRequested: Navigator.push(screen.lazyComponent("SettingsScreen.qml"))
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

    // A thin bar under the title bar while a reading the user asked for runs.
    ProgressBar {
        objectName: "refreshBar"
        anchors.top: parent.top
        width: parent.width
        barHeight: 2
        indeterminate: true
        visible: screen.userReadings > 0
        z: 5
    }

    // A reading asked for by the user, shown by the running bar until it has ended; what it
    // returns ends with the reading (the pull's indicator waits on it).
    function refreshByUser() {
        const self = screen;
        userReadings += 1;
        return new Promise(function(resolve) {
            SessionMonitor.refreshAsync().then(function() {
                if (self.alive)
                    screen.userReadings -= 1;
                resolve();
            });
        });
    }

    // The screens and dialogs load the first time they open, not with the home screen.
    function lazyComponent(file: string): Component {
        const made = Qt.createComponent(file);
        if (made.status === Component.Error)
            console.warn("HomeScreen.lazyComponent error: " + made.errorString());
        return made;
    }

    function showMessage(text: string) {
        Navigator.showSnackBar(text);
    }

    function showResult(result: commandResult) {
        showMessage(result.message);
    }

    // The Wi-Fi step of the connect and ticket flows: only with zone networks. Its wait
    // shows only while a zone network is really being joined (not when the computer is on
    // one already) and can be cancelled; a failure is shown and ends the flow, except a
    // refused location access, which is told (with the way to the settings) while the flow
    // goes on. next(typed, notice) gets the keys typed during the wait and that notice.
    function wifiStep(next) {
        if (WifiStep.networkCount === 0) {
            next("", "");
            return;
        }
        if (wifiStepRunning)
            return;
        wifiStepRunning = true;
        const self = screen;
        const step = { over: false, waiting: null, listening: true };
        const showWait = function() {
            if (!self.alive || step.over || step.waiting || !WifiStep.wifiJoining)
                return;
            step.waiting = Navigator.showDialog(screen.lazyComponent("ConnectingDialog.qml"), {
                message: L10n.t("wifi_connecting"),
                cancellable: true
            }, function() {
                if (step.over)
                    return;
                // Cancelled by the user: the attempt ends, and nothing more is shown.
                step.over = true;
                if (self.alive)
                    screen.wifiStepRunning = false;
                WifiStep.cancelWifiConnect();
            });
        };
        WifiStep.wifiJoiningChanged.connect(showWait);
        WifiStep.ensureWifiConnectedAsync().then(function(result) {
            if (step.listening) {
                step.listening = false;
                WifiStep.wifiJoiningChanged.disconnect(showWait);
            }
            if (!self.alive || step.over)
                return;
            step.over = true;
            screen.wifiStepRunning = false;
            const typed = step.waiting ? step.waiting.typed : "";
            if (step.waiting)
                step.waiting.close();
            screen.wifiStepEnded(result, typed, next);
        });
        // An attempt already joining (the automatic one at start) is waited for as well.
        showWait();
    }

    function wifiStepEnded(result: commandResult, typed: string, next) {
        if (result.key === "wifi_location_denied") {
            next(typed, result.message);
            return;
        }
        if (!result.success) {
            if (result.message.length > 0)
                showMessage(result.message);
            return;
        }
        // Where Wi-Fi cannot be managed, the user is told and the flow goes on.
        if (WifiStep.wifiNotice !== undefined)
            showMessage(WifiStep.wifiNotice);
        next(typed, "");
    }

    function toggleConnection(sessionActive) {
        const self = screen;
        if (sessionActive) {
            // One logout at a time: the one under way is shown on the disconnect card.
            if (SessionAccount.loggingOut)
                return;
            Navigator.showDialog(screen.lazyComponent("DisconnectDialog.qml"), {}, function(confirmed) {
                if (!confirmed || !self.alive || SessionAccount.loggingOut)
                    return;
                SessionAccount.logoutAsync().then(function(result) {
                    if (self.alive)
                        screen.showResult(result);
                });
            });
            return;
        }
        wifiStep(function(typed, notice) {
            Navigator.showDialog(screen.lazyComponent("ConnectDialog.qml"), { initialVoucher: typed, notice: notice },
                                 function(connected) {
                if (connected && self.alive)
                    screen.showMessage(L10n.t("connect_success"));
            });
        });
    }

    // A voucher bought ahead, kept for when this one ends.
    function addNextVoucher() {
        const self = screen;
        Navigator.showDialog(screen.lazyComponent("ConnectDialog.qml"), { nextVoucher: true },
                             function(kept) {
            if (kept && self.alive)
                screen.showMessage(L10n.t("next_voucher_saved"));
        });
    }

    function scanTicket() {
        const self = screen;
        wifiStep(function(typed, notice) {
            if (!self.alive)
                return;
            if (notice.length > 0)
                screen.showLocationNotice(notice);
            // The desktop reads no ticket: the screen only says what to do.
            Navigator.openPage(screen.lazyComponent("TicketOcrScreen.qml"), {});
        });
    }

    // A refused location access, with the way to Windows' settings where there is one.
    function showLocationNotice(notice) {
        if (Links.canOpenLocationSettings)
            Navigator.showSnackBar(notice, L10n.t("wifi_location_settings"),
                                   function() { Links.openLocationSettingsAsync(); });
        else
            Navigator.showSnackBar(notice);
    }

    // Retry: a router that answers again says so, with the time of the new reading; one
    // that does not keeps its card, with the time of this attempt.
    function retry() {
        const self = screen;
        SessionMonitor.refreshAsync().then(function() {
            if (self.alive && !homeView.routerUnreachable && homeView.lastReadText.length > 0)
                screen.showMessage(L10n.t("router_back") + homeView.lastReadText);
        });
    }

    function openPurchase() {
        if (!homeView.showPurchase)
            return;
        const self = screen;
        Links.openPurchaseAsync(homeView.purchaseUrl).then(function(opened) {
            if (!opened && self.alive)
                screen.showMessage(L10n.t("url_open_failed"));
        });
    }

    // After the first frame: the poll, then one Wi-Fi attempt whose message is not shown.
    Connections {
        target: screen.Window.window
        enabled: !screen.started
        function onFrameSwapped() {
            screen.started = true;
            // A screen reader starts on the screen's first control, not on a bare window.
            const window = screen.Window.window;
            if (window && (!window.activeFocusItem || window.activeFocusItem === window.contentItem)) {
                const first = screen.nextItemInFocusChain(true);
                if (first)
                    first.forceActiveFocus(Qt.OtherFocusReason);
            }
            SessionMonitor.startPolling();
            WifiStep.ensureWifiConnectedAsync();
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
        alive = false;
        SessionMonitor.stopPolling();
    }
}
