#include "providers/session_controller.h"

#include "core/localization/app_localizations.h"
#include "core/localization/catalog_text.h"
#include "core/utils/formatters.h"
#include "core/utils/log.h"
#include "data/repositories/hotspot_repository.h"
#include "data/sources/hotspot_login.h"
#include "data/sources/routeros_api_client.h"
#include "services/alert_sink.h"
#include "services/hotspot_wifi_service.h"
#include "services/storage_service.h"

#include <exception>

using namespace std::chrono;

namespace {
bool sameSsid(const QString& a, const QString& b) {
    return a.trimmed().toLower() == b.trimmed().toLower();
}

QString userSuffix(const SessionSnapshot& snapshot) {
    return snapshot.user && !snapshot.user->isEmpty() ? QStringLiteral(" — ") + *snapshot.user
                                                      : QString();
}

bool sameAccount(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

// The time left in the frozen-figure log line: hours, then two-digit minutes and
// seconds and six-digit microseconds (0:49:30.000000).
QString logDuration(Duration d) {
    const qint64 us = d.count();
    const qint64 sign = us < 0 ? -1 : 1;
    const qint64 total = us * sign;
    const qint64 hours = total / 3600000000LL;
    const qint64 minutes = (total / 60000000LL) % 60;
    const qint64 secs = (total / 1000000LL) % 60;
    const qint64 micros = total % 1000000LL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(sign < 0 ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}
} // namespace

SessionController::SessionController(AlertSink* notifications, HotspotRepository* repository,
                                     HotspotLogin* hotspotLogin, RouterosApiClient* apiClient,
                                     StorageService* storage, HotspotWifiService* wifi,
                                     ZoneConfig zone, QObject* parent)
    : QObject(parent), _zone(std::move(zone)), _notifications(notifications),
      _repository(repository), _hotspotLogin(hotspotLogin), _apiClient(apiClient),
      _storage(storage), _wifi(wifi) {
    _loadSettings();
    _networkModel = new NetworkModel(_networks, this);
    _wifi->onJoining = [self = QPointer<SessionController>(this)](bool joining) {
        if (!self)
            return;
        self->_wifiJoins += joining ? 1 : -1;
        self->_publish();
    };
    _endCheck.setSingleShot(true);
    // Not dropped like a tick: it may come while the refresh that set it still finishes.
    QObject::connect(&_endCheck, &QTimer::timeout, this, [this] { refresh(); });
}

SessionController::~SessionController() {
    stopPolling();
}

QString SessionController::text(const QString& key) const {
    return AppLocalizations::translate(_locale, key);
}

QString SessionController::_text(const char* key) const {
    return text(QString::fromLatin1(key));
}

void SessionController::_loadSettings() {
    _currentSsid = _zone.ssid;
    _gatewayIp = _zone.gatewayIp;
    _networks = _zone.networks;
    _apiUser = _zone.apiUser;
    _apiPassword = _zone.apiPassword;
    _apiPort = _zone.apiPort;
    _voucher = _storage->voucher();
    _isVoucher = _storage->isVoucher();
    _locale = _storage->locale();
    _pinnedNotification = _storage->pinnedNotification();
    _floatingWidget = _storage->floatingWidget();
    _syncApiConfig();
    _publish();
}

void SessionController::_syncApiConfig() {
    const std::optional<quint16> port = ZoneConfig::apiPortNumber(_apiPort);
    _apiPortRefused = !port;
    if (!port)
        qCWarning(lcSession).noquote() << "SessionController.syncApiConfig error: apiPort \"" +
                                              _apiPort +
                                              "\" is not a port from 1 to 65535; 8728 used";
    _apiPortNumber = port.value_or(RouterosTarget::defaultPort);
}

RouterosTarget SessionController::apiTarget() const {
    return {.host = RouterosTarget::hostOf(_gatewayIp),
            .port = _apiPortNumber,
            .user = _apiUser,
            .password = _apiPassword};
}

QCoro::Task<> SessionController::_syncCurrentSsid() {
    if (_networks.isEmpty())
        co_return;
    const std::optional<QString> ssid = co_await _wifi->currentSsid();
    // Where Wi-Fi is left to the user nothing can be told of the network.
    if (_wifi->unavailableReason())
        co_return;
    _onZoneNetwork = false;
    if (!ssid)
        co_return;
    for (const SavedNetwork& network : std::as_const(_networks)) {
        if (sameSsid(*ssid, network.ssid)) {
            _currentSsid = *ssid;
            _onZoneNetwork = true;
            co_return;
        }
    }
}

QCoro::Task<> SessionController::_syncCurrentSsidAndPublish() {
    co_await _syncCurrentSsid();
    _publish();
}

QCoro::Task<CommandResult> SessionController::ensureWifiConnected() {
    if (_networks.isEmpty())
        co_return CommandResult{.success = true};
    ++_wifiAttempts;
    const std::optional<QString> key = co_await _wifi->ensureConnected(_networks);
    --_wifiAttempts;
    if (key && *key == WifiResult::cancelled)
        co_return CommandResult{.key = *key};
    // Without location access nothing can be said about the Wi-Fi; the computer may well be
    // on the zone already, so the session is still read.
    if (key && *key != WifiResult::locationDenied)
        co_return CommandResult{.message = text(*key), .key = *key};
    co_await _refresh();
    if (key)
        co_return CommandResult{.message = text(*key), .key = *key};
    co_return CommandResult{.success = true};
}

void SessionController::cancelWifiConnect() {
    _wifi->cancel();
}

QCoro::Task<CommandResult> SessionController::login(QString username, QString password,
                                                    bool isVoucher) {
    // Spaces around a typed code or name are no part of it; a member's password is taken as
    // typed, while a voucher's password is its code.
    const QString trimmed = username.trimmed();
    if (isVoucher)
        password = password.trimmed();
    // A voucher is one code: the message asks for it, not for a name and a password.
    if (isVoucher && trimmed.isEmpty())
        co_return CommandResult{.message = _text("connect_empty_voucher"),
                                .key = QStringLiteral("connect_empty_voucher")};
    if (trimmed.isEmpty() || password.isEmpty())
        co_return CommandResult{.message = _text("connect_empty"),
                                .key = QStringLiteral("connect_empty")};
    const HotspotLoginResult result = co_await _hotspotLogin->login(_gatewayIp, trimmed, password);
    if (result.success) {
        _voucher = result.username.value_or(trimmed);
        _voucherExpired = false;
        _voucherUsedUp = false;
        _endWatch.reset();
        _hadSession = true;
        co_await _storage->saveVoucher(_voucher);
        _isVoucher = isVoucher;
        co_await _storage->saveIsVoucher(isVoucher);
        if (!_networks.isEmpty()) {
            ++_wifiAttempts;
            co_await _wifi->revalidate(_networks);
            --_wifiAttempts;
        }
        co_await _refresh();
    } else if (result.refusal && result.refusal->usedUp() && !(_snapshot && _snapshot->connected)) {
        // The router refused the code for what it has already used: that voucher is over,
        // and the screen says so (with the way to buy another) rather than "check the code".
        _voucherUsedUp = true;
        _voucherExpired = true;
        if (_snapshot)
            _publish();
        else
            co_await _refresh();
    }
    // The outcome is this login's, verified on the status page by the login service; a
    // poll tick that ran meanwhile says nothing about it.
    CommandResult outcome{
        .success = result.success,
        .message = result.refusal ? CatalogText(result.message, {result.refusal->text}).in(_locale)
                                  : text(result.message),
        .key = result.message};
    // Codes are printed in capitals; one typed otherwise is the likely reason of a refusal.
    const bool codeRefused =
        !result.success &&
        (result.refusal ? result.refusal->reason == HotspotLoginRefusal::Reason::InvalidCredentials
                        : result.message == QLatin1String("login_refused"));
    if (codeRefused && isVoucher && trimmed != trimmed.toUpper()) {
        outcome.key = QStringLiteral("login_case_hint");
        outcome.message = _text("login_case_hint");
    }
    co_return outcome;
}

QCoro::Task<CommandResult> SessionController::logout() {
    if (_loggingOut)
        co_return CommandResult{.key = QStringLiteral("logout_running")};
    _loggingOut = true;
    _publish();
    // The controller may go (the program ending) while the logout waits for the hotspot.
    const QPointer<SessionController> self(this);
    const HotspotLoginResult result = co_await _hotspotLogin->logout(_gatewayIp);
    if (!self)
        co_return CommandResult{.key = result.message};
    if (result.success) {
        _voucher.clear();
        _isVoucher.reset();
        _voucherExpired = false;
        _hadSession = false;
        _forgetVoucherEnd();
        co_await _storage->saveVoucher(QString());
        co_await _storage->clearIsVoucher();
        co_await _refresh();
    }
    _loggingOut = false;
    _publish();
    co_return CommandResult{
        .success = result.success, .message = text(result.message), .key = result.message};
}

QCoro::Task<> SessionController::setLocale(QString code) {
    _locale = code;
    co_await _storage->saveLocale(code);
    _publish();
}

QCoro::Task<> SessionController::setPinnedNotification(bool value) {
    _pinnedNotification = value;
    co_await _storage->savePinnedNotification(value);
    _publish();
}

QCoro::Task<> SessionController::setFloatingWidget(bool value) {
    _floatingWidget = value;
    co_await _storage->saveFloatingWidget(value);
    _publish();
}

QCoro::Task<CommandResult> SessionController::testApiConnection() {
    const ApiTestResult result = co_await _apiClient->testConnection(apiTarget());
    co_return CommandResult{
        .success = result.ok, .message = result.text.in(_locale), .key = result.text.key};
}

QCoro::Task<> SessionController::refresh() {
    co_await _refresh();
}

void SessionController::_onPollTick() {
    // A refresh that outlasts the period is not joined by another: the tick is dropped,
    // so slow readings never pile up behind one another.
    if (_refreshRunning) {
        qCDebug(lcSession).noquote() << "SessionController: refresh en cours, tick ignoré";
        return;
    }
    refresh();
}

QCoro::Task<std::optional<SessionSnapshot>> SessionController::_refresh() {
    // One refresh at a time. A command's refresh waits for the one under way and then reads
    // afresh, so what it reports is read after the command's own login or logout.
    if (_refreshRunning)
        co_await RefreshTurn{this};
    _refreshRunning = true;
    ++_refreshGeneration;
    _loading = true;
    _error.reset();
    // The screens show the refresh at once, not only once the Wi-Fi name has been read.
    _publish();
    // The Wi-Fi name and the reading do not depend on each other: netsh runs while the
    // router answers, and the screens show the name as soon as it is known.
    QCoro::Task<> ssid = _syncCurrentSsidAndPublish();

    std::optional<SessionSnapshot> stored;
    QString failure;
    try {
        const HotspotReading reading =
            co_await _repository->fetch(_gatewayIp, apiTarget(), _voucher);
        _apiWarning = reading.apiWarning();
        _routerUnreachable = reading.routerUnreachable;
        // A reading from a router that cannot be reached says nothing of the session: the
        // last figures stay, with the time they were read.
        if (!_routerUnreachable) {
            _snapshot = _sanitizeTimeLeft(reading.snapshot);
            _lastReadAt = Clock::now();
            stored = _snapshot;
            _followSessionEnd(*_lastReadAt);
            _followVoucherExpiry();
            _checkThresholdAlerts(_snapshot);
            failure = co_await _learnUser(reading.rediscoveredUser);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }

    co_await ssid;

    if (!failure.isEmpty()) {
        _error = _text("refresh_error");
        qCWarning(lcSession).noquote() << "SessionController.refresh error: " + failure;
    }
    _loading = false;
    _publish();
    // The turn goes to the refresh that waited longest, on the next turn of the event
    // loop, so that no tick slips in between; without one it is free.
    if (_refreshWaiters.empty()) {
        _refreshRunning = false;
    } else {
        const std::coroutine_handle<> next = _refreshWaiters.front();
        _refreshWaiters.pop_front();
        QMetaObject::invokeMethod(
            this, [next] { next.resume(); }, Qt::QueuedConnection);
    }
    co_return stored;
}

QCoro::Task<QString> SessionController::_learnUser(std::optional<QString> rediscoveredUser) {
    if (!_snapshot->user || _snapshot->user->isEmpty())
        co_return QString();
    const QString user = *_snapshot->user;
    if (_voucher.isEmpty()) {
        _voucher = user;
        if (!co_await _storage->saveVoucher(_voucher))
            co_return QStringLiteral("the learned user name could not be saved");
    } else if (rediscoveredUser && user != _voucher) {
        // The session runs under another name than the remembered one: the router's name
        // is the one to follow from now on; how it was entered is no longer known. Both names
        // are codes that log in by themselves: neither is written.
        qCDebug(lcSession).noquote()
            << "SessionController: session trouvée sous un autre nom, nom mémorisé remplacé";
        _voucher = user;
        _isVoucher.reset();
        if (!co_await _storage->saveVoucher(_voucher) || !co_await _storage->clearIsVoucher())
            co_return QStringLiteral("the session's user name could not be saved");
    }
    co_return QString();
}

void SessionController::_followVoucherExpiry() {
    const SessionSnapshot& s = *_snapshot;
    if (s.connected) {
        _hadSession = true;
        _voucherExpired = false;
        _voucherUsedUp = false;
        // An expiry read for an earlier account says nothing of this one.
        const QString account = s.user.value_or(_voucher);
        if (!account.isEmpty() && !(_lastExpiresFor && sameAccount(*_lastExpiresFor, account))) {
            _lastExpiresAt.reset();
            _lastExpiresFor = account;
        }
        if (s.expiresAt)
            _lastExpiresAt = s.expiresAt;
    } else if (_voucherUsedUp) {
        _voucherExpired = true;
    } else if (_hadSession && !_voucher.isEmpty()) {
        const std::optional<QDateTime> expiry = s.expiresAt ? s.expiresAt : _lastExpiresAt;
        _voucherExpired = expiry && !(Clock::now() < *expiry);
    }
}

void SessionController::_followSessionEnd(const QDateTime& now) {
    _endCheck.stop();
    if (_snapshot->connected) {
        _endWatch.sessionRead(*_snapshot, now);
        const std::optional<Duration> left = _snapshot->sessionTimeLeft;
        if (_pollTimer && left && *left < pollInterval)
            _endCheck.start(duration_cast<milliseconds>(*left) + endCheckDelay);
        return;
    }
    if (_endWatch.ranOut(now, pollInterval)) {
        const SessionSnapshot last = *_endWatch.lastRead();
        qCDebug(lcSession).noquote()
            << "SessionController: session terminée par le routeur, voucher épuisé";
        _voucherUsedUp = true;
        // The reading at the end itself never came: the used-up alert comes now, once.
        if (!_alerted100) {
            _alerted100 = true;
            _notifications->showAlert(_text("alert_100_title"),
                                      _text("alert_100_body") + userSuffix(last));
        }
    }
    _endWatch.reset();
}

void SessionController::_forgetVoucherEnd() {
    _lastExpiresAt.reset();
    _lastExpiresFor.reset();
    _voucherUsedUp = false;
    _endWatch.reset();
}

void SessionController::startPolling() {
    stopPolling();
    _pollTimer = new QTimer(this);
    _pollTimer->setInterval(pollInterval);
    QObject::connect(_pollTimer, &QTimer::timeout, this, &SessionController::_onPollTick);
    _pollTimer->start();
}

void SessionController::stopPolling() {
    _endCheck.stop();
    if (!_pollTimer)
        return;
    _pollTimer->stop();
    _pollTimer->deleteLater();
    _pollTimer = nullptr;
}

void SessionController::dispose() {
    stopPolling();
    blockSignals(true);
}

SessionSnapshot SessionController::_sanitizeTimeLeft(const SessionSnapshot& reading) {
    const std::optional<Duration> timeLeft = reading.sessionTimeLeft;
    const std::optional<Duration> uptime = reading.uptime;
    const bool frozen = timeLeft && uptime && _lastTimeLeft && *timeLeft == *_lastTimeLeft &&
                        _lastUptime && *uptime != *_lastUptime;
    _lastTimeLeft = timeLeft;
    _lastUptime = uptime;
    if (!frozen)
        return reading;
    qCDebug(lcSession).noquote() << "SessionController: session-time-left figé (" +
                                        logDuration(*timeLeft) + "), ignoré";
    SessionSnapshot copy = reading;
    copy.sessionTimeLeft.reset();
    copy.timeLeftFrozen = true;
    return copy;
}

void SessionController::_checkThresholdAlerts(const std::optional<SessionSnapshot>& snapshot) {
    if (!snapshot || !snapshot->connected) {
        _alerted50 = _alerted100 = _alertedExpiry = false;
        return;
    }
    const std::optional<Duration> left = snapshot->effectiveTimeLeft(Clock::now());
    const std::optional<double> percent = snapshot->usagePercent();
    const QString suffix = userSuffix(*snapshot);
    constexpr Duration expiryWindow = seconds(600);

    if (left && *left > expiryWindow)
        _alertedExpiry = false;
    if (!_alertedExpiry && left && *left > Duration::zero() && *left <= expiryWindow) {
        _alertedExpiry = true;
        _notifications->showAlert(_text("alert_expiry_title"),
                                  _text("alert_expiry_body") + Formatters::clock(left));
    }
    if (!percent)
        return;
    if (!_alerted50 && *percent >= 50.0) {
        _alerted50 = true;
        _notifications->showAlert(_text("alert_50_title"),
                                  _text("alert_50_body") + Formatters::clock(left) + suffix);
    }
    // The true share: a rounded 100 % comes seconds before the end, which the router's
    // removal of the session marks (see _followSessionEnd).
    if (!_alerted100 && *percent >= 100.0) {
        _alerted100 = true;
        _notifications->showAlert(_text("alert_100_title"), _text("alert_100_body") + suffix);
    }
}

QVariant SessionController::isVoucherVariant() const {
    return _isVoucher ? QVariant(*_isVoucher) : QVariant();
}

QVariant SessionController::errorVariant() const {
    return optionalText(_error);
}

QVariant SessionController::apiWarningVariant() const {
    return optionalText(_apiWarning);
}

std::optional<QString> SessionController::_wifiNotice() const {
    const std::optional<QString> key = _wifi->unavailableReason();
    return key ? std::optional<QString>(text(*key)) : std::nullopt;
}

QVariant SessionController::wifiNoticeVariant() const {
    return optionalText(_wifiNotice());
}

namespace {
template <typename T> bool update(T& published, const T& value) {
    if (published == value)
        return false;
    published = value;
    return true;
}
} // namespace

void SessionController::_publish() {
    Published& p = _published;
    if (update(p.currentSsid, _currentSsid))
        emit currentSsidChanged();
    if (update(p.voucher, _voucher))
        emit voucherChanged();
    if (update(p.isVoucher, _isVoucher))
        emit isVoucherChanged();
    if (update(p.locale, _locale))
        emit localeChanged();
    if (update(p.pinnedNotification, _pinnedNotification))
        emit pinnedNotificationChanged();
    if (update(p.floatingWidget, _floatingWidget))
        emit floatingWidgetChanged();
    const bool hadSnapshot = p.snapshot.has_value();
    if (update(p.snapshot, _snapshot)) {
        emit snapshotChanged();
        if (hadSnapshot != _snapshot.has_value())
            emit hasSnapshotChanged();
    }
    if (update(p.loading, _loading))
        emit loadingChanged();
    if (update(p.error, _error))
        emit errorChanged();
    if (update(p.apiWarning, _apiWarning))
        emit apiWarningChanged();
    if (update(p.wifiNotice, _wifiNotice()))
        emit wifiNoticeChanged();
    if (update(p.voucherExpired, _voucherExpired))
        emit voucherExpiredChanged();
    if (update(p.routerUnreachable, _routerUnreachable))
        emit routerUnreachableChanged();
    if (update(p.lastReadAt, _lastReadAt))
        emit lastReadAtChanged();
    if (update(p.loggingOut, _loggingOut))
        emit loggingOutChanged();
    if (update(p.wifiJoining, wifiJoining()))
        emit wifiJoiningChanged();
    if (update(p.onZoneNetwork, _onZoneNetwork))
        emit onZoneNetworkChanged();
}

QVariant SessionController::lastReadAtVariant() const {
    return _lastReadAt ? QVariant(*_lastReadAt) : QVariant();
}

QCoro::Task<QVariant> SessionController::_forQml(QCoro::Task<CommandResult> command) {
    co_return QVariant::fromValue(co_await command);
}

QCoro::QmlTask SessionController::refreshAsync() {
    return refresh();
}

QCoro::QmlTask SessionController::ensureWifiConnectedAsync() {
    return _forQml(ensureWifiConnected());
}

QCoro::QmlTask SessionController::loginAsync(const QString& username, const QString& password,
                                             bool isVoucher) {
    return _forQml(login(username, password, isVoucher));
}

QCoro::QmlTask SessionController::logoutAsync() {
    return _forQml(logout());
}

QCoro::QmlTask SessionController::setLocaleAsync(const QString& code) {
    return setLocale(code);
}

QCoro::QmlTask SessionController::setPinnedNotificationAsync(bool value) {
    return setPinnedNotification(value);
}

QCoro::QmlTask SessionController::setFloatingWidgetAsync(bool value) {
    return setFloatingWidget(value);
}

QCoro::QmlTask SessionController::testApiConnectionAsync() {
    return _forQml(testApiConnection());
}
