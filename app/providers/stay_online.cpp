#include "providers/stay_online.h"

#include "core/utils/log.h"
#include "providers/session_controller.h"
#include "services/alert_sink.h"
#include "services/storage_service.h"

namespace {
// The login keys that carry the router's refusal: trying again gives the same answer.
bool isRefusal(const QString& key) {
    static const QStringList keys{
        QStringLiteral("login_refused"),       QStringLiteral("login_refused_reason"),
        QStringLiteral("login_invalid"),       QStringLiteral("login_uptime_limit"),
        QStringLiteral("login_traffic_limit"), QStringLiteral("login_session_limit"),
        QStringLiteral("login_case_hint"),
    };
    return keys.contains(key);
}
} // namespace

StayOnline::StayOnline(SessionController* controller, WakeWatch* wake, AlertSink* alerts,
                       StorageService* storage, QObject* parent)
    : QObject(parent), _controller(controller), _alerts(alerts), _storage(storage) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { _attempt(); });
    if (wake)
        connect(wake, &WakeWatch::woke, this, &StayOnline::_onWoke);
    SessionMonitor* monitor = controller->monitor();
    // A session that ran out is over (its account says so); one that went with time and data
    // left is logged in again.
    connect(monitor, &SessionMonitor::sessionEnded, this,
            [this](SessionMonitor::SessionEnd how, const SessionSnapshot&) {
                if (how == SessionMonitor::SessionEnd::Dropped)
                    _onDropped();
            });
    // A router out of reach tells nothing of the session, unless the computer left the zone's
    // network: then the Wi-Fi step and the login are what brings it back.
    connect(monitor, &SessionMonitor::routerUnreachableChanged, this, [this] {
        const SessionMonitor* m = _controller ? _controller->monitor() : nullptr;
        if (m && m->routerUnreachable() && !_controller->wifiStep()->onZoneNetwork() &&
            m->snapshot() && m->snapshot()->connected)
            _onDropped();
    });
    // Back by another way (the user's own login, or the router): nothing more to do.
    connect(monitor, &SessionMonitor::readingTaken, this,
            [this](const SessionSnapshot& reading, const QDateTime&) {
                if (reading.connected && !_running && _attempts > 0) {
                    _stop();
                    emit finished(true);
                }
            });
    // A logout forgets the code: nothing is to be logged in again.
    connect(controller->account(), &SessionAccount::loggedOut, this, &StayOnline::_stop);
}

bool StayOnline::enabled() const {
    return _storage->stayConnected();
}

QCoro::Task<bool> StayOnline::setEnabled(bool enabled) {
    if (!enabled)
        _stop();
    co_return co_await _storage->saveStayConnected(enabled);
}

std::chrono::milliseconds StayOnline::delayAfter(int attempts) const {
    return attempts < int(backoff.size()) ? backoff[std::size_t(attempts)] : backoffRepeat;
}

void StayOnline::_onWoke(WakeWatch::Cause cause) {
    // Only while the session is followed: before start-up's first reading, or after the
    // program stopped following, there is nothing to bring up to date.
    if (!_controller || !_controller->monitor()->isPolling())
        return;
    qCDebug(lcSession).noquote() << "StayOnline: reading at once after"
                                 << (cause == WakeWatch::Cause::Resume ? "a wake-up"
                                                                       : "a network change");
    _controller->monitor()->refresh();
}

bool StayOnline::_mayLogIn() const {
    if (!_controller || !enabled())
        return false;
    const SessionAccount* account = _controller->account();
    return !account->voucherExpired() && !account->loggingOut() && _password();
}

std::optional<QString> StayOnline::_password() const {
    const SessionAccount* account = _controller->account();
    const QString user = account->voucher();
    if (user.isEmpty())
        return std::nullopt;
    // A voucher's code is its password; a member's password only when it was remembered.
    if (account->isVoucher() == std::optional<bool>(true))
        return user;
    if (account->isVoucher() == std::optional<bool>(false) && _storage->memberUser() == user &&
        !_storage->memberPassword().isEmpty())
        return _storage->memberPassword();
    return std::nullopt;
}

void StayOnline::_onDropped() {
    if (_running || _attempts > 0 || !_mayLogIn())
        return;
    qCDebug(lcSession) << "StayOnline: the session dropped; logging in again in"
                       << delayAfter(0).count() << "ms";
    _schedule();
}

void StayOnline::_stop() {
    _timer.stop();
    _attempts = 0;
}

void StayOnline::_schedule() {
    _timer.start(delayAfter(_attempts));
    ++_attempts;
}

QCoro::Task<> StayOnline::_attempt() {
    const QPointer<StayOnline> self(this);
    if (!_mayLogIn()) {
        _stop();
        emit finished(false);
        co_return;
    }
    _running = true;
    emit attemptStarted(_attempts);
    const QPointer<SessionController> controller = _controller;
    // The way a manual login goes: the zone's Wi-Fi first, then the portal's login, which
    // is verified on the status page; the code is the remembered one.
    const CommandResult wifi = co_await controller->wifiStep()->ensureWifiConnected();
    if (!self || !controller)
        co_return;
    CommandResult login;
    const std::optional<SessionSnapshot>& read = controller->monitor()->snapshot();
    const bool backAlready =
        wifi.success && !controller->monitor()->routerUnreachable() && read && read->connected;
    if (!backAlready && (wifi.success || wifi.key == QLatin1String("wifi_location_denied"))) {
        SessionAccount* account = controller->account();
        const QString user = account->voucher();
        const bool isVoucher = account->isVoucher().value_or(false);
        login = co_await account->login(user, _password().value_or(QString()), isVoucher);
        if (!self || !controller)
            co_return;
    }
    _running = false;
    if (backAlready || login.success) {
        _stop();
        _tell(controller->settings()->text("relogin_done"),
              controller->settings()->text("relogin_done_body"));
        emit finished(true);
        co_return;
    }
    if (isRefusal(login.key)) {
        qCWarning(lcSession).noquote() << "StayOnline.relogin refused:" << login.key;
        _stop();
        _tell(controller->settings()->text("relogin_failed"), login.message);
        emit finished(false);
        co_return;
    }
    qCWarning(lcSession).noquote()
        << "StayOnline.relogin failed:" << (login.key.isEmpty() ? wifi.key : login.key)
        << "; next in" << delayAfter(_attempts).count() << "ms";
    _schedule();
}

void StayOnline::_tell(const QString& title, const QString& body) {
    if (_alerts)
        _alerts->showAlert(title, body);
}
