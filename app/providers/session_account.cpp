#include "providers/session_account.h"

#include "core/localization/catalog_text.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "data/sources/hotspot_login.h"
#include "providers/app_settings.h"
#include "providers/change_batch.h"
#include "providers/qml_command.h"
#include "providers/session_monitor.h"
#include "providers/wifi_step.h"
#include "services/storage_service.h"

#include <QPointer>

namespace {
bool sameAccount(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The router said no to the code itself (not a network or page failure).
bool refusedByRouter(const QString& key) {
    static const QStringList keys{
        QStringLiteral("login_refused"),       QStringLiteral("login_refused_reason"),
        QStringLiteral("login_invalid"),       QStringLiteral("login_uptime_limit"),
        QStringLiteral("login_traffic_limit"), QStringLiteral("login_session_limit"),
        QStringLiteral("login_case_hint")};
    return keys.contains(key);
}
} // namespace

SessionAccount::SessionAccount(AppSettings* settings, HotspotLogin* hotspotLogin,
                               StorageService* storage, WifiStep* wifiStep, SessionMonitor* monitor,
                               QObject* parent)
    : QObject(parent), _settings(settings), _hotspotLogin(hotspotLogin), _storage(storage),
      _wifiStep(wifiStep), _monitor(monitor) {
    _voucher = _storage->voucher();
    _isVoucher = _storage->isVoucher();
    _hasNextVoucher = !_storage->nextVoucher().isEmpty();
    _rememberedUser = _storage->memberUser();
    _passwordRemembered = !_storage->memberPassword().isEmpty();
    connect(_monitor, &SessionMonitor::readingTaken, this, &SessionAccount::_followReading);
}

QCoro::Task<CommandResult> SessionAccount::login(QString username, QString password, bool isVoucher,
                                                 std::optional<bool> remember) {
    // Spaces around a typed code or name are no part of it; a member's password is taken as
    // typed, while a voucher's password is its code.
    const QString trimmed = username.trimmed();
    if (isVoucher)
        password = password.trimmed();
    // A remembered password stays in the store: left empty for its user, it is the one.
    else if (password.isEmpty() && !trimmed.isEmpty() && trimmed == _storage->memberUser())
        password = _storage->memberPassword();
    // A voucher is one code: the message asks for it, not for a name and a password.
    if (isVoucher && trimmed.isEmpty())
        co_return CommandResult{.message = _text("connect_empty_voucher"),
                                .key = QStringLiteral("connect_empty_voucher")};
    if (trimmed.isEmpty() || password.isEmpty())
        co_return CommandResult{.message = _text("connect_empty"),
                                .key = QStringLiteral("connect_empty")};
    // The account may go (the program ending) while the login waits for the hotspot.
    const QPointer<SessionAccount> self(this);
    const HotspotLoginResult result =
        co_await _hotspotLogin->login(_settings->gatewayIp(), trimmed, password);
    if (!self)
        co_return CommandResult{.success = result.success, .key = result.message};
    if (result.success) {
        {
            ChangeBatch batch;
            batch.set(_voucher, result.username.value_or(trimmed));
            batch.set(_isVoucher, std::optional<bool>(isVoucher));
            batch.set(_voucherExpired, false);
        }
        _voucherUsedUp = false;
        _monitor->forgetSessionEnd();
        _hadSession = true;
        co_await _storage->saveVoucher(_voucher);
        co_await _storage->saveIsVoucher(isVoucher);
        if (!isVoucher && remember)
            co_await _rememberMember(trimmed, password, *remember);
        if (!self)
            co_return CommandResult{.success = true, .key = result.message};
        emit loginSucceeded(_voucher, isVoucher);
        co_await _wifiStep->revalidate();
        if (!self)
            co_return CommandResult{.success = true, .key = result.message};
        co_await _monitor->refresh();
        if (!self)
            co_return CommandResult{.success = true, .key = result.message};
    } else if (result.refusal && result.refusal->usedUp() &&
               !(_monitor->snapshot() && _monitor->snapshot()->connected)) {
        // The router refused the code for what it has already used: that voucher is over,
        // and the screen says so (with the way to buy another) rather than "check the code".
        _voucherUsedUp = true;
        _voucherExpired = true;
        if (!_monitor->snapshot()) {
            co_await _monitor->refresh();
            if (!self)
                co_return CommandResult{.key = result.message};
        }
    }
    // The outcome is this login's, verified on the status page by the login service; a
    // poll tick that ran meanwhile says nothing about it.
    const QString locale = _settings->locale();
    CommandResult outcome{
        .success = result.success,
        .message = result.refusal ? CatalogText(result.message, {result.refusal->text}).in(locale)
                                  : _settings->text(result.message),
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
    if (!result.success)
        emit loginRefused(result.message);
    co_return outcome;
}

QCoro::Task<CommandResult> SessionAccount::logout() {
    if (_loggingOut)
        co_return CommandResult{.key = QStringLiteral("logout_running")};
    _loggingOut = true;
    // The account may go (the program ending) while the logout waits for the hotspot.
    const QPointer<SessionAccount> self(this);
    const HotspotLoginResult result = co_await _hotspotLogin->logout(_settings->gatewayIp());
    if (!self)
        co_return CommandResult{.key = result.message};
    if (result.success) {
        {
            ChangeBatch batch;
            batch.set(_voucher, QString());
            batch.set(_isVoucher, std::optional<bool>());
            batch.set(_voucherExpired, false);
        }
        _hadSession = false;
        _forgetVoucherEnd();
        co_await _storage->saveVoucher(QString());
        co_await _storage->clearIsVoucher();
        emit loggedOut();
        co_await _monitor->refresh();
        if (!self)
            co_return CommandResult{.success = true, .key = result.message};
    }
    _loggingOut = false;
    co_return CommandResult{.success = result.success,
                            .message = _settings->text(result.message),
                            .key = result.message};
}

void SessionAccount::sessionRead(const SessionSnapshot& s, ChangeBatch& batch) {
    if (s.connected) {
        _hadSession = true;
        batch.set(_voucherExpired, false);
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
        batch.set(_voucherExpired, true);
    } else if (_hadSession && !_voucher.value().isEmpty()) {
        const std::optional<QDateTime> expiry = s.expiresAt ? s.expiresAt : _lastExpiresAt;
        batch.set(_voucherExpired, expiry && !(Clock::now() < *expiry));
    }
}

void SessionAccount::sessionRanOut() {
    _voucherUsedUp = true;
}

QCoro::Task<QString> SessionAccount::learnUser(SessionSnapshot snapshot,
                                               std::optional<QString> rediscoveredUser) {
    if (!snapshot.user || snapshot.user->isEmpty())
        co_return QString();
    const QString user = *snapshot.user;
    if (_voucher.value().isEmpty()) {
        _voucher = user;
        if (!co_await _storage->saveVoucher(user))
            co_return QStringLiteral("the learned user name could not be saved");
    } else if (rediscoveredUser && user != _voucher.value()) {
        // The session runs under another name than the remembered one: the router's name
        // is the one to follow from now on; how it was entered is no longer known. Both names
        // are codes that log in by themselves: neither is written.
        qCDebug(lcSession).noquote()
            << "SessionController: session trouvée sous un autre nom, nom mémorisé remplacé";
        {
            ChangeBatch batch;
            batch.set(_voucher, user);
            batch.set(_isVoucher, std::optional<bool>());
        }
        if (!co_await _storage->saveVoucher(user) || !co_await _storage->clearIsVoucher())
            co_return QStringLiteral("the session's user name could not be saved");
    }
    co_return QString();
}

QCoro::Task<> SessionAccount::_rememberMember(QString user, QString password, bool remember) {
    if (!remember && _storage->memberUser().isEmpty())
        co_return;
    const QPointer<SessionAccount> self(this);
    co_await _storage->saveMemberLogin(remember ? user : QString(),
                                       remember ? password : QString());
    if (!self)
        co_return;
    ChangeBatch batch;
    batch.set(_rememberedUser, _storage->memberUser());
    batch.set(_passwordRemembered, !_storage->memberPassword().isEmpty());
}

QCoro::Task<CommandResult> SessionAccount::setNextVoucher(QString code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return CommandResult{.message = _text("connect_empty_voucher"),
                                .key = QStringLiteral("connect_empty_voucher")};
    if (trimmed == _voucher.value())
        co_return CommandResult{.message = _text("next_voucher_same"),
                                .key = QStringLiteral("next_voucher_same")};
    _hasNextVoucher = true;
    const QPointer<SessionAccount> self(this);
    co_await _storage->saveNextVoucher(trimmed);
    if (!self)
        co_return CommandResult{.success = true, .key = QStringLiteral("next_voucher_saved")};
    co_return CommandResult{.success = true,
                            .message = _text("next_voucher_saved"),
                            .key = QStringLiteral("next_voucher_saved")};
}

QCoro::Task<> SessionAccount::removeNextVoucher() {
    _hasNextVoucher = false;
    co_await _storage->saveNextVoucher(QString());
}

void SessionAccount::_followReading() {
    if (_voucherExpired && _hasNextVoucher && !_takingOver)
        _takeOver();
}

// The reading that found the voucher over is followed at once by the login with the next
// one. Taken over, the next is the current; refused by the router, it is told why and
// forgotten; a login that reached no router leaves it for the next reading.
QCoro::Task<> SessionAccount::_takeOver() {
    const QString code = _storage->nextVoucher();
    if (code.isEmpty())
        co_return;
    _takingOver = true;
    const QPointer<SessionAccount> self(this);
    const CommandResult result = co_await login(code, code, true);
    if (!self)
        co_return;
    _takingOver = false;
    if (!result.success && !refusedByRouter(result.key)) {
        qCWarning(lcSession).noquote()
            << "SessionAccount.takeOver error: the next voucher's login failed: " + result.key;
        co_return;
    }
    _hasNextVoucher = false;
    co_await _storage->saveNextVoucher(QString());
    if (!self)
        co_return;
    if (result.success)
        emit nextVoucherTookOver(_text("next_voucher_started_title"),
                                 _text("next_voucher_started_body"));
    else
        emit nextVoucherTookOver(_text("next_voucher"),
                                 _text("next_voucher_failed") + result.message);
}

void SessionAccount::_forgetVoucherEnd() {
    _lastExpiresAt.reset();
    _lastExpiresFor.reset();
    _voucherUsedUp = false;
    _monitor->forgetSessionEnd();
}

QVariant SessionAccount::isVoucherVariant() const {
    const std::optional<bool> flag = _isVoucher;
    return flag ? QVariant(*flag) : QVariant();
}

QCoro::QmlTask SessionAccount::loginAsync(const QString& username, const QString& password,
                                          bool isVoucher, bool remember) {
    // The connect dialog's member form always says whether to remember.
    return forQml(login(username, password, isVoucher,
                        isVoucher ? std::nullopt : std::optional<bool>(remember)));
}

QCoro::QmlTask SessionAccount::setNextVoucherAsync(const QString& code) {
    return forQml(setNextVoucher(code));
}

QCoro::QmlTask SessionAccount::removeNextVoucherAsync() {
    return removeNextVoucher();
}

QCoro::QmlTask SessionAccount::logoutAsync() {
    return forQml(logout());
}

QString SessionAccount::_text(const char* key) const {
    return _settings->text(key);
}
