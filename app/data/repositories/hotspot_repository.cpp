#include "data/repositories/hotspot_repository.h"

#include "core/utils/log.h"
#include "core/utils/network_info.h"
#include "core/utils/routeros_time.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/mikhmon_parser.h"
#include "data/sources/routeros_api_client.h"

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
    lastApiError.reset();
    if (!apiUser.trimmed().isEmpty() && !apiPassword.trimmed().isEmpty()) {
        try {
            if (auto snapshot = co_await _fetchFromApi(gateway, apiUser, apiPassword, voucher))
                co_return *snapshot;
            lastApiError = kSessionNotFound;
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            lastApiError = _describeApiError(error);
            qCDebug(lcVorla).noquote()
                << QStringLiteral("HotspotRepository API failed, HTML fallback: ") +
                       errorText(error);
        }
    }
    co_return co_await _fetchFromHtml(gateway);
}

QCoro::Task<std::optional<SessionSnapshot>> HotspotRepository::_fetchFromApi(QString gateway,
                                                                             QString apiUser,
                                                                             QString apiPassword,
                                                                             QString voucher) {
    QString userName = voucher.trimmed();
    if (userName.isEmpty())
        userName = co_await _discoverUser(gateway, apiUser, apiPassword);
    if (userName.isEmpty())
        co_return std::nullopt;

    const QString host = apiHost(gateway);
    const std::optional<RouterosRow> active =
        co_await apiClient->fetchActiveSession(host, apiPassword, apiUser, userName);
    const std::optional<RouterosRow> user =
        co_await apiClient->fetchUser(host, apiPassword, apiUser, userName);

    std::optional<QString> profileName;
    std::optional<RouterosRow> profile;
    if (user) {
        const QString named = user->value(QStringLiteral("profile")).value_or(QString());
        profileName = named.isEmpty() ? QStringLiteral("default") : named;
        try {
            profile = co_await apiClient->fetchProfile(host, apiPassword, *profileName, apiUser);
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
    const QString host = apiHost(gateway);
    if (const std::optional<QString> address = co_await localIpForGateway(host)) {
        try {
            const std::optional<RouterosRow> row = co_await apiClient->fetchActiveSessionByAddress(
                *address, host, apiPassword, apiUser);
            const QString user = property(row, QStringLiteral("user")).value_or(QString());
            if (!user.isEmpty())
                co_return user;
        } catch (...) {
            qCDebug(lcVorla).noquote()
                << QStringLiteral("HotspotRepository discoverUser by IP failed: ") +
                       errorText(std::current_exception());
        }
    }
    const HotspotStatus status = co_await statusParser->fetch(gateway);
    co_return status.user.value_or(QString());
}

QCoro::Task<SessionSnapshot> HotspotRepository::_fetchFromHtml(QString gateway) {
    HotspotStatus status = HotspotStatus::failure();
    try {
        status = co_await statusParser->fetch(gateway);
    } catch (...) {
        // The reader reports its failures as values; this only keeps fetch from ever throwing.
        qCDebug(lcVorla).noquote() << QStringLiteral("HotspotRepository _fetchFromHtml error: ") +
                                          errorText(std::current_exception());
    }
    co_return SessionSnapshot{
        .connected = status.connected,
        .user = status.user,
        .uptime = status.uptime,
        .sessionTimeLeft = status.timeLeft,
        .bytesIn = status.bytesIn,
        .bytesOut = status.bytesOut,
        .source = QStringLiteral("html"),
    };
}

QString HotspotRepository::_describeApiError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RouterosApiException& apiError) {
        if (apiError.kind == RouterosApiException::Kind::ServiceRefused)
            return kServiceRefused;
        return apiError.timeout ? kTimeout : kRefused;
    } catch (const std::system_error& systemError) {
        const std::error_code code = systemError.code();
        if (code == std::errc::timed_out)
            return kTimeout;
        if (code == std::errc::connection_refused || code == std::errc::connection_reset ||
            code == std::errc::connection_aborted || code == std::errc::network_unreachable ||
            code == std::errc::host_unreachable || code == std::errc::not_connected)
            return kRefused; // socket-layer errors
        return QString::fromUtf8(systemError.what()).contains(QLatin1String("Connection refused"))
                   ? kRefused
                   : kGeneric;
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
