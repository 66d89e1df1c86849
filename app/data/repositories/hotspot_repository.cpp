#include "data/repositories/hotspot_repository.h"

#include "core/utils/log.h"
#include "core/utils/network_info.h"
#include "core/utils/routeros_time.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/mikhmon_parser.h"
#include "data/sources/routeros_api_client.h"

#include <QPointer>

namespace {

const QString kSessionNotFound = QStringLiteral("rest_session_not_found");
const QString kTimeout = QStringLiteral("rest_timeout");
const QString kRefused = QStringLiteral("rest_refused");
const QString kServiceRefused = QStringLiteral("rest_api_refused");
const QString kGeneric = QStringLiteral("rest_generic");

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RouterosApiException& apiError) {
        return apiError.message;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}

std::optional<QString> property(const std::optional<RouterosRow>& row, const QString& name) {
    return row ? row->value(name) : std::nullopt;
}

// What a fetch gives once the repository is gone: nobody is there to read more.
SessionSnapshot goneReading() {
    return SessionSnapshot{.connected = false, .source = QStringLiteral("html")};
}

} // namespace

HotspotRepository::HotspotRepository(RouterosApiClient* apiClient,
                                     HotspotStatusParser* statusParser, HotspotLogin* hotspotLogin)
    : apiClient(apiClient), statusParser(statusParser), hotspotLogin(hotspotLogin),
      localIpForGateway(&NetworkInfo::localIpForGateway) {}

QString HotspotRepository::apiHost(const QString& gateway) {
    // Only "host:port"; a bare IPv6 address has more than one colon and stays whole.
    if (gateway.count(QLatin1Char(':')) == 1)
        return gateway.section(QLatin1Char(':'), 0, 0);
    return gateway;
}

QCoro::Task<SessionSnapshot> HotspotRepository::fetch(QString gateway, QString apiUser,
                                                      QString apiPassword, QString voucher) {
    const QPointer<QObject> alive(&_lifetime);
    lastApiError.reset();
    lastRouterUnreachable = false;
    lastUserRediscovered = false;
    _status.reset();

    bool apiAnswered = false;
    bool noUserName = false;
    if (!apiUser.trimmed().isEmpty() && !apiPassword.trimmed().isEmpty()) {
        try {
            std::optional<SessionSnapshot> snapshot =
                co_await _fetchFromApi(gateway, apiUser, apiPassword, voucher);
            if (!alive)
                co_return goneReading();
            apiAnswered = true;
            if (snapshot && !snapshot->connected && !voucher.trimmed().isEmpty())
                snapshot = co_await _rediscoverUser(gateway, apiUser, apiPassword,
                                                    voucher.trimmed(), *snapshot);
            if (!alive)
                co_return goneReading();
            if (snapshot)
                co_return *snapshot;
            noUserName = true;
        } catch (...) {
            if (!alive)
                co_return goneReading();
            // The first failed exchange ends the API side of this reading: the others
            // would only wait as long again.
            const std::exception_ptr error = std::current_exception();
            lastApiError = _describeApiError(error);
            apiAnswered = !_isUnreached(error);
            qCDebug(lcVorla).noquote()
                << QStringLiteral("HotspotRepository API failed, HTML fallback: ") +
                       errorText(error);
        }
    }

    const HotspotStatus status = co_await _readStatus(gateway);
    if (!alive)
        co_return goneReading();
    // Nobody to look up and nobody logged in is the ordinary state before a login: nothing
    // failed. A session the API could not name is worth the warning.
    if (noUserName && status.connected)
        lastApiError = kSessionNotFound;
    lastRouterUnreachable = !status.reached && !apiAnswered;
    co_return _fromStatus(status);
}

QCoro::Task<std::optional<SessionSnapshot>>
HotspotRepository::_rediscoverUser(QString gateway, QString apiUser, QString apiPassword,
                                   QString remembered, SessionSnapshot apiSnapshot) {
    // The remembered name has no session. The computer may still be logged in, under a
    // name the session was started with elsewhere: the status page tells.
    const QPointer<QObject> alive(&_lifetime);
    const HotspotStatus status = co_await _readStatus(gateway);
    if (!alive || !status.connected)
        co_return apiSnapshot;
    const QString found = co_await _discoverUser(gateway, apiUser, apiPassword);
    if (!alive)
        co_return std::nullopt;
    if (!found.isEmpty() && found.compare(remembered, Qt::CaseInsensitive) != 0) {
        std::optional<SessionSnapshot> again =
            co_await _fetchFromApi(gateway, apiUser, apiPassword, found);
        if (!alive)
            co_return std::nullopt;
        if (again && again->connected) {
            lastUserRediscovered = true;
            co_return again;
        }
    }
    qCDebug(lcVorla).noquote() << QStringLiteral("HotspotRepository: session ouverte sur /status "
                                                 "mais introuvable par l'API");
    co_return std::nullopt;
}

QCoro::Task<std::optional<SessionSnapshot>> HotspotRepository::_fetchFromApi(QString gateway,
                                                                             QString apiUser,
                                                                             QString apiPassword,
                                                                             QString voucher) {
    const QPointer<QObject> alive(&_lifetime);
    QString userName = voucher.trimmed();
    if (userName.isEmpty())
        userName = co_await _discoverUser(gateway, apiUser, apiPassword);
    if (!alive || userName.isEmpty())
        co_return std::nullopt;

    const QString host = apiHost(gateway);
    const std::optional<RouterosRow> active =
        co_await apiClient->fetchActiveSession(host, apiPassword, apiUser, userName);
    if (!alive)
        co_return std::nullopt;
    const std::optional<RouterosRow> user =
        co_await apiClient->fetchUser(host, apiPassword, apiUser, userName);
    if (!alive)
        co_return std::nullopt;

    std::optional<QString> profileName;
    std::optional<RouterosRow> profile;
    if (user) {
        const QString named = user->value(QStringLiteral("profile")).value_or(QString());
        profileName = named.isEmpty() ? QStringLiteral("default") : named;
        try {
            profile = co_await apiClient->fetchProfile(host, apiPassword, *profileName, apiUser);
            if (!alive)
                co_return std::nullopt;
        } catch (...) {
            // Without the rate limit the snapshot is still worth having.
            qCDebug(lcVorla).noquote()
                << QStringLiteral("HotspotRepository fetchProfile failed: ") +
                       errorText(std::current_exception());
        }
    }

    std::optional<QString> rateLimit = property(profile, QStringLiteral("rate-limit"));
    if (rateLimit && rateLimit->isEmpty())
        rateLimit.reset();

    co_return SessionSnapshot{
        .connected = active.has_value(),
        .user = userName,
        .uptime = RouterosTime::parse(property(active, QStringLiteral("uptime"))),
        .sessionTimeLeft =
            RouterosTime::parse(property(active, QStringLiteral("session-time-left"))),
        .idleTime = RouterosTime::parse(property(active, QStringLiteral("idle-time"))),
        .bytesIn = _parseInt(property(active, QStringLiteral("bytes-in"))),
        .bytesOut = _parseInt(property(active, QStringLiteral("bytes-out"))),
        .address = property(active, QStringLiteral("address")),
        .macAddress = property(active, QStringLiteral("mac-address")),
        .loginBy = property(active, QStringLiteral("login-by")),
        .profile = profileName,
        .rateLimit = rateLimit,
        .limitBytesTotal = _parseInt(property(user, QStringLiteral("limit-bytes-total"))),
        .limitUptime = RouterosTime::parse(property(user, QStringLiteral("limit-uptime"))),
        .expiresAt = MikhmonParser::parseExpiryDate(property(user, QStringLiteral("comment"))),
        .source = QStringLiteral("rest"),
    };
}

QCoro::Task<QString> HotspotRepository::_discoverUser(QString gateway, QString apiUser,
                                                      QString apiPassword) {
    const QPointer<QObject> alive(&_lifetime);
    const QString host = apiHost(gateway);
    const std::optional<QString> address = co_await localIpForGateway(host);
    if (!alive)
        co_return QString();
    if (address) {
        try {
            const std::optional<RouterosRow> row = co_await apiClient->fetchActiveSessionByAddress(
                *address, host, apiPassword, apiUser);
            if (!alive)
                co_return QString();
            const QString user = property(row, QStringLiteral("user")).value_or(QString());
            if (!user.isEmpty())
                co_return user;
        } catch (...) {
            if (!alive)
                co_return QString();
            const std::exception_ptr error = std::current_exception();
            qCDebug(lcVorla).noquote()
                << QStringLiteral("HotspotRepository discoverUser by IP failed: ") +
                       errorText(error);
            // A router out of reach would only make the next exchanges wait as long again:
            // the reading comes from the status page at once.
            if (_isUnreached(error))
                std::rethrow_exception(error);
        }
    }
    // The status page names the user when the router could not.
    const HotspotStatus status = co_await _readStatus(gateway);
    co_return status.user.value_or(QString());
}

QCoro::Task<HotspotStatus> HotspotRepository::_readStatus(QString gateway) {
    // One status page per reading: the user lookup and the fallback share it.
    if (_status)
        co_return *_status;
    const QPointer<QObject> alive(&_lifetime);
    HotspotStatus status = HotspotStatus::unreachable();
    try {
        status = co_await statusParser->fetch(gateway);
    } catch (...) {
        // The reader reports its failures as values; this only keeps fetch from ever throwing.
        qCDebug(lcVorla).noquote() << QStringLiteral("HotspotRepository _readStatus error: ") +
                                          errorText(std::current_exception());
    }
    if (alive)
        _status = status;
    co_return status;
}

SessionSnapshot HotspotRepository::_fromStatus(const HotspotStatus& status) {
    return SessionSnapshot{
        .connected = status.connected,
        .user = status.user,
        .uptime = status.uptime,
        .sessionTimeLeft = status.timeLeft,
        .bytesIn = status.bytesIn,
        .bytesOut = status.bytesOut,
        .source = QStringLiteral("html"),
    };
}

bool HotspotRepository::_isUnreached(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RouterosApiException& apiError) {
        using Kind = RouterosApiException::Kind;
        return apiError.kind == Kind::ServiceRefused || apiError.kind == Kind::Unreachable ||
               apiError.kind == Kind::TimedOut;
    } catch (...) {
        return false;
    }
}

QString HotspotRepository::_describeApiError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RouterosApiException& apiError) {
        if (apiError.kind == RouterosApiException::Kind::ServiceRefused)
            return kServiceRefused;
        return apiError.timeout ? kTimeout : kRefused;
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what()).contains(QLatin1String("Connection refused"))
                   ? kRefused
                   : kGeneric;
    } catch (...) {
        return kGeneric;
    }
}

std::optional<qint64> HotspotRepository::_parseInt(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    // Zero counters and limits count as not given.
    if (!ok || value == 0)
        return std::nullopt;
    return value;
}
