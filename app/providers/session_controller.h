#pragma once

#include "data/models/saved_network.h"
#include "data/models/session_snapshot.h"
#include "data/models/zone_config.h"
#include "data/sources/routeros_target.h"
#include "providers/command_result.h"
#include "providers/network_model.h"
#include "providers/session_end_watch.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <coroutine>
#include <deque>
#include <optional>

class AlertSink;
class HotspotLogin;
class HotspotRepository;
class RouterosApiClient;
class HotspotWifiService;
class StorageService;

// The one place that holds what the screens show and the one entry for every command
// that changes it. Each property tells of its own change, and only when its value changed.
//
// The commands are coroutines for C++ callers; QML calls the same commands through the
// ...Async wrappers, which hand back a QCoro::QmlTask whose value is the command's
// CommandResult (undefined where the command has none). Absent values cross to QML
// as undefined; durations as seconds.
class SessionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(ZoneConfig zone READ zone CONSTANT)
    Q_PROPERTY(QString currentSsid READ currentSsid NOTIFY currentSsidChanged)
    Q_PROPERTY(QString gatewayIp READ gatewayIp CONSTANT)
    Q_PROPERTY(NetworkModel* networks READ networkModel CONSTANT)
    Q_PROPERTY(int networkCount READ networkCount CONSTANT)
    Q_PROPERTY(QString voucher READ voucher NOTIFY voucherChanged)
    Q_PROPERTY(QVariant isVoucher READ isVoucherVariant NOTIFY isVoucherChanged)
    Q_PROPERTY(QString apiUser READ apiUser CONSTANT)
    Q_PROPERTY(QString apiPort READ apiPort CONSTANT)
    // The zone's apiPort names no TCP port (1 to 65535): the API is reached on 8728 instead.
    Q_PROPERTY(bool apiPortRefused READ apiPortRefused CONSTANT)
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(bool pinnedNotification READ pinnedNotification NOTIFY pinnedNotificationChanged)
    Q_PROPERTY(bool floatingWidget READ floatingWidget NOTIFY floatingWidgetChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY hasSnapshotChanged)
    // The latest reading; a default one while hasSnapshot is false.
    Q_PROPERTY(SessionSnapshot snapshot READ snapshotValue NOTIFY snapshotChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariant error READ errorVariant NOTIFY errorChanged)
    Q_PROPERTY(QVariant apiWarning READ apiWarningVariant NOTIFY apiWarningChanged)
    // Why Wi-Fi is left to the user on this computer (translated), or undefined.
    Q_PROPERTY(QVariant wifiNotice READ wifiNoticeVariant NOTIFY wifiNoticeChanged)
    Q_PROPERTY(bool voucherExpired READ voucherExpired NOTIFY voucherExpiredChanged)
    Q_PROPERTY(bool routerUnreachable READ routerUnreachable NOTIFY routerUnreachableChanged)
    Q_PROPERTY(QVariant lastReadAt READ lastReadAtVariant NOTIFY lastReadAtChanged)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY loggingOutChanged)
    // A zone network is being joined (the computer was on none): the wait worth showing.
    Q_PROPERTY(bool wifiJoining READ wifiJoining NOTIFY wifiJoiningChanged)
    // The last look found the computer on a zone network (or could not tell); false when it
    // is on another network or none, so that currentSsid is only the one it was last on.
    Q_PROPERTY(bool onZoneNetwork READ onZoneNetwork NOTIFY onZoneNetworkChanged)

public:
    SessionController(AlertSink* notifications, HotspotRepository* repository,
                      HotspotLogin* hotspotLogin, RouterosApiClient* apiClient,
                      StorageService* storage, HotspotWifiService* wifi,
                      ZoneConfig zone = ZoneConfig::instance(), QObject* parent = nullptr);
    ~SessionController() override;

    // State, as the screens read it.
    const ZoneConfig& zone() const { return _zone; }
    QString currentSsid() const { return _currentSsid; }
    QString gatewayIp() const { return _gatewayIp; }
    const QList<SavedNetwork>& networks() const { return _networks; }
    NetworkModel* networkModel() const { return _networkModel; }
    QString voucher() const { return _voucher; }
    std::optional<bool> isVoucher() const { return _isVoucher; }
    QString apiUser() const { return _apiUser; }
    QString apiPassword() const { return _apiPassword; }
    QString apiPort() const { return _apiPort; }
    bool apiPortRefused() const { return _apiPortRefused; }
    // The router's API as the zone names it, on the gateway's host.
    RouterosTarget apiTarget() const;
    QString locale() const { return _locale; }
    bool pinnedNotification() const { return _pinnedNotification; }
    bool floatingWidget() const { return _floatingWidget; }
    const std::optional<SessionSnapshot>& snapshot() const { return _snapshot; }
    bool loading() const { return _loading; }
    const std::optional<QString>& error() const { return _error; }
    const std::optional<QString>& apiWarning() const { return _apiWarning; }
    // The remembered voucher is past its expiry date, or it was used up (its session ran
    // out, or the router refused it for its time or traffic limit).
    bool voucherExpired() const { return _voucherExpired; }
    // The latest refresh reached neither the router's API nor its status page; `snapshot`
    // is then the last reading that did, taken at `lastReadAt`.
    bool routerUnreachable() const { return _routerUnreachable; }
    const std::optional<QDateTime>& lastReadAt() const { return _lastReadAt; }
    bool isRefreshing() const { return _refreshRunning; }
    // A logout is being sent and verified; another one is refused meanwhile.
    bool loggingOut() const { return _loggingOut; }
    // A Wi-Fi attempt of this controller is under way.
    bool isJoiningWifi() const { return _wifiAttempts > 0; }
    bool wifiJoining() const { return _wifiJoins > 0; }
    bool onZoneNetwork() const { return _onZoneNetwork; }

    // Commands.
    QCoro::Task<> refresh();
    Q_INVOKABLE void startPolling();
    Q_INVOKABLE void stopPolling();
    // At most one refresh runs: a call made while one runs waits for it, then reads afresh.
    // Success when the Wi-Fi step may go on; a failure carries the Wi-Fi service's key
    // (WifiResult), translated, except for a cancelled attempt, which has nothing to show.
    QCoro::Task<CommandResult> ensureWifiConnected();
    // Ends the Wi-Fi attempt under way (ensureWifiConnected then yields "wifi_cancelled").
    Q_INVOKABLE void cancelWifiConnect();
    // Success when the login (or logout) was verified; the message is the login service's.
    QCoro::Task<CommandResult> login(QString username, QString password, bool isVoucher);
    // A call made while a logout runs does nothing and yields the key "logout_running".
    QCoro::Task<CommandResult> logout();
    QCoro::Task<> setLocale(QString code);
    QCoro::Task<> setPinnedNotification(bool value);
    QCoro::Task<> setFloatingWidget(bool value);
    // Success when the router answered; the message (its name, or what failed) is in the
    // interface's language, the key the catalog's.
    QCoro::Task<CommandResult> testApiConnection();
    // The text of a key in the current language; a text that is no key passes unchanged.
    Q_INVOKABLE QString text(const QString& key) const;
    void dispose();

    // The same commands for QML.
    Q_INVOKABLE QCoro::QmlTask refreshAsync();
    Q_INVOKABLE QCoro::QmlTask ensureWifiConnectedAsync();
    Q_INVOKABLE QCoro::QmlTask loginAsync(const QString& username, const QString& password,
                                          bool isVoucher);
    Q_INVOKABLE QCoro::QmlTask logoutAsync();
    Q_INVOKABLE QCoro::QmlTask setLocaleAsync(const QString& code);
    Q_INVOKABLE QCoro::QmlTask setPinnedNotificationAsync(bool value);
    Q_INVOKABLE QCoro::QmlTask setFloatingWidgetAsync(bool value);
    Q_INVOKABLE QCoro::QmlTask testApiConnectionAsync();

    // Period of the poll; tests shorten it.
    std::chrono::milliseconds pollInterval{std::chrono::seconds(15)};
    // While polling, a session read with less time left than a period is read again this
    // long after its time is up, not at the next tick: its end shows at once.
    std::chrono::milliseconds endCheckDelay{std::chrono::seconds(1)};
    bool isPolling() const { return _pollTimer != nullptr; }

signals:
    void currentSsidChanged();
    void voucherChanged();
    void isVoucherChanged();
    void localeChanged();
    void pinnedNotificationChanged();
    void floatingWidgetChanged();
    void hasSnapshotChanged();
    void snapshotChanged();
    void loadingChanged();
    void errorChanged();
    void apiWarningChanged();
    void wifiNoticeChanged();
    void voucherExpiredChanged();
    void routerUnreachableChanged();
    void lastReadAtChanged();
    void loggingOutChanged();
    void wifiJoiningChanged();
    void onZoneNetworkChanged();

private:
    int networkCount() const { return int(_networks.size()); }
    SessionSnapshot snapshotValue() const { return _snapshot.value_or(SessionSnapshot()); }
    QVariant isVoucherVariant() const;
    bool hasSnapshot() const { return _snapshot.has_value(); }
    QVariant errorVariant() const;
    QVariant apiWarningVariant() const;
    QVariant wifiNoticeVariant() const;

    std::optional<QString> _wifiNotice() const;
    // Sends the notification of every property whose value changed since the last call.
    void _publish();

    QString _text(const char* key) const;
    void _loadSettings();
    void _syncApiConfig();
    QCoro::Task<> _syncCurrentSsid();
    QCoro::Task<> _syncCurrentSsidAndPublish();
    SessionSnapshot _sanitizeTimeLeft(const SessionSnapshot& reading);
    void _checkThresholdAlerts(const std::optional<SessionSnapshot>& snapshot);
    void _followVoucherExpiry();
    // A reading without the session that the last one showed with (almost) nothing left:
    // the voucher ran out between the two.
    void _followSessionEnd(const QDateTime& now);
    // The expiry and the end remembered belong to one account: another one starts afresh.
    void _forgetVoucherEnd();
    QVariant lastReadAtVariant() const;
    void _onPollTick();
    QCoro::Task<std::optional<SessionSnapshot>> _refresh();
    // Remembers the user name the reading reports; the failure text when it cannot be saved.
    // `rediscoveredUser`: the reading found the session under another name than the one kept.
    QCoro::Task<QString> _learnUser(std::optional<QString> rediscoveredUser);
    static QCoro::Task<QVariant> _forQml(QCoro::Task<CommandResult> command);

    ZoneConfig _zone;
    AlertSink* _notifications;
    HotspotRepository* _repository;
    HotspotLogin* _hotspotLogin;
    RouterosApiClient* _apiClient;
    StorageService* _storage;
    HotspotWifiService* _wifi;

    QString _currentSsid;
    QString _gatewayIp;
    QList<SavedNetwork> _networks;
    NetworkModel* _networkModel = nullptr;
    QString _voucher;
    std::optional<bool> _isVoucher;
    QString _apiUser;
    QString _apiPassword;
    QString _apiPort = QStringLiteral("8728");
    bool _apiPortRefused = false;
    quint16 _apiPortNumber = 8728;
    QString _locale = QStringLiteral("fr");
    bool _pinnedNotification = true;
    bool _floatingWidget = false;
    std::optional<SessionSnapshot> _snapshot;
    bool _loading = false;
    std::optional<QString> _error;
    std::optional<QString> _apiWarning;
    bool _voucherExpired = false;
    bool _routerUnreachable = false;
    std::optional<QDateTime> _lastReadAt;
    bool _loggingOut = false;
    int _wifiJoins = 0;
    bool _onZoneNetwork = true;

    // The values last told to the screens.
    struct Published {
        QString currentSsid;
        QString voucher;
        std::optional<bool> isVoucher;
        QString locale;
        bool pinnedNotification = false;
        bool floatingWidget = false;
        std::optional<SessionSnapshot> snapshot;
        bool loading = false;
        std::optional<QString> error;
        std::optional<QString> apiWarning;
        std::optional<QString> wifiNotice;
        bool voucherExpired = false;
        bool routerUnreachable = false;
        std::optional<QDateTime> lastReadAt;
        bool loggingOut = false;
        bool wifiJoining = false;
        bool onZoneNetwork = true;
    } _published;

    QTimer* _pollTimer = nullptr;
    quint64 _refreshGeneration = 0;
    // True while a refresh runs, or while the turn passes to the next one waiting.
    bool _refreshRunning = false;
    std::deque<std::coroutine_handle<>> _refreshWaiters;
    // Suspends a refresh until the one under way hands it the turn.
    struct RefreshTurn {
        SessionController* controller;
        bool await_ready() const noexcept { return !controller->_refreshRunning; }
        void await_suspend(std::coroutine_handle<> waiter) {
            controller->_refreshWaiters.push_back(waiter);
        }
        void await_resume() const noexcept {}
    };
    int _wifiAttempts = 0;
    std::optional<Duration> _lastTimeLeft;
    std::optional<Duration> _lastUptime;
    bool _alerted50 = false;
    bool _alerted100 = false;
    bool _alertedExpiry = false;
    bool _hadSession = false;
    std::optional<QDateTime> _lastExpiresAt;
    // The user `_lastExpiresAt` was read for.
    std::optional<QString> _lastExpiresFor;
    bool _voucherUsedUp = false;
    SessionEndWatch _endWatch;
    QTimer _endCheck;
};
