import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import VorlaFluent
import Vorla

// The zone, the API test and the user settings; every change goes straight to the
// settings (AppSettings), which store it, and the screen redraws from their values.
Page {
    id: screen
    objectName: "settingsScreen"
    property bool alive: true
    Component.onDestruction: alive = false

    SettingsView {
        id: view
        controller: SessionController
    }
    // The pace alert's switch lives with the session history.
    HistoryView {
        id: history
        locale: AppSettings.locale
    }

    title: L10n.t("settings")
    header: AppBar {
        title: screen.title
        showBack: true
        backTooltip: L10n.t("back")
        onBackRequested: Navigator.pop()
    }

    function localeIndex() {
        const codes = view.languageCodes;
        for (let i = 0; i < codes.length; ++i) {
            if (codes[i] === AppSettings.locale)
                return i;
        }
        return -1;
    }

    function testApi() {
        const self = screen;
        AppSettings.testApiConnectionAsync().then(function(result) {
            if (self.alive)
                self.showResult(result);
        });
    }

    // A failing test is told like any other result.
    function showResult(result: commandResult) {
        Navigator.showSnackBar(result.message);
    }

    // The desktop needs no right for the floating window; the check stays the one way in,
    // so that a platform that does ask keeps the setting unchanged on a refusal.
    function changeFloatingWidget(value) {
        if (!value) {
            AppSettings.setFloatingWidgetAsync(false);
            return;
        }
        const self = screen;
        view.checkOverlayPermissionAsync().then(function(granted) {
            if (self.alive && granted)
                AppSettings.setFloatingWidgetAsync(true);
        });
    }

    RefreshableList {
        anchors.fill: parent

        ZoneInfoCard {
            width: parent.width
            zoneName: AppSettings.zone.name
            ssid: AppSettings.zone.ssid
            zoneId: AppSettings.zone.id
            apiEndpoint: view.apiEndpoint
            apiPortRefused: AppSettings.apiPortRefused
            onTestApiRequested: screen.testApi()
        }

        Card {
            width: parent.width
            contentPadding: 8
            ColumnLayout {
                width: parent.width
                spacing: 0

                ListTile {
                    objectName: "pinnedTile"
                    Layout.fillWidth: true
                    glyph: "push_pin"
                    text: L10n.t("pinned_notification")
                    subtitle: DesktopShell.trayAvailable ? L10n.t("pinned_summary_desktop")
                                                        : L10n.t("tray_unavailable")
                    trailing: Switch {
                        id: pinned
                        objectName: "pinnedSwitch"
                        // The row is the one stop of the keyboard: Space or Enter on it toggles.
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        checked: AppSettings.pinnedNotification
                        onToggled: {
                            const value = checked;
                            checked = Qt.binding(function() { return AppSettings.pinnedNotification; });
                            AppSettings.setPinnedNotificationAsync(value);
                        }
                    }
                    // The row is what a screen reader sees: on or off with its switch.
                    checkable: true
                    checked: pinned.checked
                    Accessible.role: Accessible.CheckBox
                    onClicked: {
                        checked = Qt.binding(function() { return pinned.checked; });
                        pinned.toggle();
                        pinned.toggled();
                    }
                }
                Divider { Layout.fillWidth: true }
                ListTile {
                    objectName: "floatingWidgetTile"
                    Layout.fillWidth: true
                    glyph: "widgets"
                    text: L10n.t("floating_widget")
                    subtitle: L10n.t("floating_widget_summary_desktop")
                    trailing: Switch {
                        id: floating
                        objectName: "floatingWidgetSwitch"
                        // The row is the one stop of the keyboard: Space or Enter on it toggles.
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        checked: AppSettings.floatingWidget
                        onToggled: {
                            const value = checked;
                            checked = Qt.binding(function() { return AppSettings.floatingWidget; });
                            screen.changeFloatingWidget(value);
                        }
                    }
                    // The row is what a screen reader sees: on or off with its switch.
                    checkable: true
                    checked: floating.checked
                    Accessible.role: Accessible.CheckBox
                    onClicked: {
                        checked = Qt.binding(function() { return floating.checked; });
                        floating.toggle();
                        floating.toggled();
                    }
                }
                Divider { Layout.fillWidth: true }
                ListTile {
                    objectName: "stayConnectedTile"
                    Layout.fillWidth: true
                    glyph: "wifi"
                    text: L10n.t("stay_connected")
                    subtitle: L10n.t("stay_connected_summary")
                    trailing: Switch {
                        id: stayConnected
                        objectName: "stayConnectedSwitch"
                        // The row is the one stop of the keyboard: Space or Enter on it toggles.
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        checked: view.stayConnected
                        onToggled: {
                            const value = checked;
                            checked = Qt.binding(function() { return view.stayConnected; });
                            view.setStayConnected(value);
                        }
                    }
                    // The row is what a screen reader sees: on or off with its switch.
                    checkable: true
                    checked: stayConnected.checked
                    Accessible.role: Accessible.CheckBox
                    onClicked: {
                        checked = Qt.binding(function() { return stayConnected.checked; });
                        stayConnected.toggle();
                        stayConnected.toggled();
                    }
                }
                Divider { Layout.fillWidth: true }
                ListTile {
                    objectName: "startAtSignInTile"
                    Layout.fillWidth: true
                    glyph: "play_arrow"
                    text: L10n.t("start_at_sign_in")
                    subtitle: L10n.t("start_at_sign_in_summary")
                    trailing: Switch {
                        id: startAtSignIn
                        objectName: "startAtSignInSwitch"
                        // The row is the one stop of the keyboard: Space or Enter on it toggles.
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        checked: view.startAtSignIn
                        onToggled: {
                            const value = checked;
                            checked = Qt.binding(function() { return view.startAtSignIn; });
                            if (!view.setStartAtSignIn(value))
                                Navigator.showSnackBar(L10n.t("start_at_sign_in_failed"));
                        }
                    }
                    // The row is what a screen reader sees: on or off with its switch.
                    checkable: true
                    checked: startAtSignIn.checked
                    Accessible.role: Accessible.CheckBox
                    onClicked: {
                        checked = Qt.binding(function() { return startAtSignIn.checked; });
                        startAtSignIn.toggle();
                        startAtSignIn.toggled();
                    }
                }
                Divider { Layout.fillWidth: true }
                ListTile {
                    objectName: "paceAlertTile"
                    Layout.fillWidth: true
                    glyph: "data_usage"
                    text: L10n.t("pace_alert")
                    subtitle: L10n.t("pace_alert_summary")
                    trailing: Switch {
                        id: paceAlert
                        objectName: "paceAlertSwitch"
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        checked: history.paceAlert
                        onToggled: {
                            const value = checked;
                            checked = Qt.binding(function() { return history.paceAlert; });
                            history.setPaceAlertAsync(value);
                        }
                    }
                    checkable: true
                    checked: paceAlert.checked
                    Accessible.role: Accessible.CheckBox
                    onClicked: {
                        checked = Qt.binding(function() { return paceAlert.checked; });
                        paceAlert.toggle();
                        paceAlert.toggled();
                    }
                }
                Divider { Layout.fillWidth: true }
                ListTile {
                    Layout.fillWidth: true
                    tappable: false
                    glyph: "language"
                    text: L10n.t("language")
                    trailing: ComboBox {
                        objectName: "languageBox"
                        implicitWidth: 140
                        Accessible.name: L10n.t("language")
                        Accessible.description: displayText
                        model: view.languageLabels
                        currentIndex: screen.localeIndex()
                        onActivated: function(index) {
                            currentIndex = Qt.binding(screen.localeIndex);
                            AppSettings.setLocaleAsync(view.languageCodes[index]);
                        }
                    }
                }
                Divider { Layout.fillWidth: true }
                // Where the codes and passwords are kept: said plainly when it is not the
                // system's keychain.
                ListTile {
                    objectName: "secretsTile"
                    Layout.fillWidth: true
                    tappable: false
                    glyph: "lock"
                    glyphColor: AppSettings.secretsInKeychain ? FluentTheme.secondaryText
                                                              : FluentTheme.error
                    text: L10n.t("secrets_place")
                    subtitle: L10n.t(AppSettings.secretsInKeychain ? "secrets_in_keychain"
                                                                   : "secrets_in_settings")
                }
            }
        }
    }
}
