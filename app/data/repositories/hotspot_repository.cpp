/*
 * Builds one reading of the hotspot session per fetch, from the RouterOS API when an account is
 * set, and from the status page otherwise or after a failure. A user name is settled first, either
 * the remembered one or one found by address or on the page; then the active session, the user and
 * its profile are asked for in turn. The status page is handed through these steps by reference,
 * so a fetch reads it at most once. After a wait, a step tests a QPointer held in its own frame
 * before it touches a member, because the repository may have been destroyed meanwhile.
 */
#include "data/repositories/hotspot_repository.h"

#include "core/utils/log.h"
#include "core/utils/network_info.h"
#include "core/utils/routeros_time.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/mikhmon_parser.h"
#include "data/sources/routeros_api_client.h"

#include <QPointer>

namespace {

using Problem = HotspotReading::ApiProblem;

// Rethrowing is how the type inside an exception_ptr is reached. The pointer must hold an
// exception, since rethrowing a null one is undefined.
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

// An absent row reads like a row without the property, so a snapshot can be filled from lookups
// that found nothing.
std::optional<QString> property(const std::optional<RouterosRow>& row, const QString& name) {
    return row ? row->value(name) : std::nullopt;
}

// What a fetch gives once the repository is gone: nobody is there to read more.
HotspotReading goneReading() {
    return {.snapshot = SessionSnapshot{.connected = false, .source = QStringLiteral("html")}};
}

} // namespace

HotspotRepository::HotspotRepository(RouterosApiClient* apiClient,
                                     HotspotStatusParser* statusParser)
    : localIpForGateway(&NetworkInfo::localIpForGateway), _apiClient(apiClient),
      _statusParser(statusParser) {}

QCoro::Task<HotspotReading> HotspotRepository::fetch(QString gateway, RouterosTarget api,
                                                     QString voucher) {
    // The pointer clears itself when _lifetime is destroyed with the repository. It sits in the
    // coroutine frame, so it can still be read once the repository is gone.
    const QPointer<QObject> alive(&_lifetime);
    HotspotReading reading;
    StatusRead status;

    // Stays false without an account, so that the page alone then decides whether the router
    // counts as unreachable.
    bool apiAnswered = false;
    bool noUserName = false;
    if (api.hasAccount()) {
        try {
            std::optional<SessionSnapshot> snapshot =
                co_await _fetchFromApi(gateway, api, voucher, status);
            if (!alive)
                co_return goneReading();
            apiAnswered = true;
            // A disconnected snapshot is questioned only when the name was the remembered one. For
            // a name that was just discovered it is returned as it is.
            if (snapshot && !snapshot->connected && !voucher.trimmed().isEmpty()) {
                std::optional<HotspotReading> found =
                    co_await _rediscoverUser(gateway, api, voucher.trimmed(), *snapshot, status);
                if (!alive)
                    co_return goneReading();
                if (found)
                    co_return *found;
                // The page shows a session the API could not match, so the disconnected snapshot
                // is dropped and the page supplies the reading.
                snapshot.reset();
            }
            if (snapshot)
                co_return HotspotReading{.snapshot = *snapshot};
            noUserName = true;
        } catch (...) {
            if (!alive)
                co_return goneReading();
            // The first failed exchange ends the API side of this reading: the others
            // would only wait as long again.
            const std::exception_ptr error = std::current_exception();
            // The error is only recorded here: co_await is not allowed in a catch block, so the
            // page is read after it.
            reading.apiProblem = _describeApiError(error);
            // An error of any other kind counts as an answer, so routerUnreachable stays false
            // even if the page cannot be read either.
            apiAnswered = !_isUnreached(error);
            qCWarning(lcSession).noquote()
                << QStringLiteral("HotspotRepository API failed, HTML fallback: ") +
                       errorText(error);
        }
    }

    const HotspotStatus page = co_await _readStatus(gateway, status);
    if (!alive)
        co_return goneReading();
    // Nobody to look up and nobody logged in is the ordinary state before a login: nothing
    // failed. A session the API could not name is worth the warning.
    if (noUserName && page.connected)
        reading.apiProblem = Problem::SessionNotFound;
    // Both sides must have failed: a refused API port beside a page that was reached gives false.
    reading.routerUnreachable = !page.reached && !apiAnswered;
    reading.snapshot = _fromStatus(page);
    co_return reading;
}

// A value ends the fetch, while an absent result sends it on to the status page. Errors of the API
// requests made here pass through to the catch block in fetch.
QCoro::Task<std::optional<HotspotReading>>
HotspotRepository::_rediscoverUser(QString gateway, RouterosTarget api, QString remembered,
                                   SessionSnapshot apiSnapshot, StatusRead& status) {
    // The remembered name has no session. The computer may still be logged in, under a
    // name the session was started with elsewhere: the status page tells.
    const QPointer<QObject> alive(&_lifetime);
    const HotspotStatus page = co_await _readStatus(gateway, status);
    // Unless the page shows a session, nothing contradicts the API and its snapshot stands. If the
    // repository is gone the value does not matter, since fetch tests for that itself.
    if (!alive || !page.connected)
        co_return HotspotReading{.snapshot = apiSnapshot};
    const QString found = co_await _discoverUser(gateway, api, status);
    if (!alive)
        co_return std::nullopt;
    // Ignoring case avoids a second round of requests for a name that differs only in capitals,
    // such as "Ab12" and "ab12".
    if (!found.isEmpty() && found.compare(remembered, Qt::CaseInsensitive) != 0) {
        std::optional<SessionSnapshot> again = co_await _fetchFromApi(gateway, api, found, status);
        if (!alive)
            co_return std::nullopt;
        if (again && again->connected)
            co_return HotspotReading{.snapshot = *again, .rediscoveredUser = again->user};
    }
    qCWarning(lcSession).noquote()
        << "HotspotRepository.fetch error: a session on /status that the "
           "API does not know";
    co_return std::nullopt;
}

// Absent when no user name could be found. With a name a snapshot results even if the router knows
// neither a session nor a user under it. Errors of the session and user requests are thrown on to
// the caller; those of the profile request are not.
QCoro::Task<std::optional<SessionSnapshot>> HotspotRepository::_fetchFromApi(QString gateway,
                                                                             RouterosTarget api,
                                                                             QString voucher,
                                                                             StatusRead& status) {
    const QPointer<QObject> alive(&_lifetime);
    QString userName = voucher.trimmed();
    if (userName.isEmpty())
        userName = co_await _discoverUser(gateway, api, status);
    if (!alive || userName.isEmpty())
        co_return std::nullopt;

    const std::optional<RouterosRow> active =
        co_await _apiClient->fetchActiveSession(api, userName);
    if (!alive)
        co_return std::nullopt;
    // Asked for even without an active session: the limits, the expiry date and the profile name
    // come from the user's row.
    const std::optional<RouterosRow> user = co_await _apiClient->fetchUser(api, userName);
    if (!alive)
        co_return std::nullopt;

    std::optional<QString> profileName;
    std::optional<RouterosRow> profile;
    if (user) {
        // A user row with a missing or empty profile is looked up as "default"; without a user row
        // the snapshot names no profile.
        const QString named = user->value(QStringLiteral("profile")).value_or(QString());
        profileName = named.isEmpty() ? QStringLiteral("default") : named;
        try {
            profile = co_await _apiClient->fetchProfile(api, *profileName);
            if (!alive)
                co_return std::nullopt;
        } catch (...) {
            // Without the rate limit the snapshot is still worth having.
            qCWarning(lcSession).noquote()
                << QStringLiteral("HotspotRepository fetchProfile failed: ") +
                       errorText(std::current_exception());
        }
    }

    // An empty rate limit becomes an absent one, so that the snapshot has a single way to say
    // there is none.
    std::optional<QString> rateLimit = property(profile, QStringLiteral("rate-limit"));
    if (rateLimit && rateLimit->isEmpty())
        rateLimit.reset();

    // The presence of the active row alone decides connected, so limits and profile may be filled
    // while it is false. Designated initializers must keep the declaration order of the members.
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

// Asks the router which session belongs to this computer's address, and turns to the status page
// when there is no address, no named user, or an error other than an unreached router. An empty
// result means that nobody was found.
QCoro::Task<QString> HotspotRepository::_discoverUser(QString gateway, RouterosTarget api,
                                                      StatusRead& status) {
    const QPointer<QObject> alive(&_lifetime);
    // The address is the one facing api.host, which gets the question; the page is read from
    // gateway.
    const std::optional<QString> address = co_await localIpForGateway(api.host);
    if (!alive)
        co_return QString();
    if (address) {
        try {
            const std::optional<RouterosRow> row =
                co_await _apiClient->fetchActiveSessionByAddress(api, *address);
            if (!alive)
                co_return QString();
            const QString user = property(row, QStringLiteral("user")).value_or(QString());
            if (!user.isEmpty())
                co_return user;
        } catch (...) {
            if (!alive)
                co_return QString();
            const std::exception_ptr error = std::current_exception();
            qCWarning(lcSession).noquote()
                << QStringLiteral("HotspotRepository discoverUser by IP failed: ") +
                       errorText(error);
            // A router out of reach would only make the next exchanges wait as long again:
            // the reading comes from the status page at once.
            if (_isUnreached(error))
                std::rethrow_exception(error);
        }
    }
    // The status page names the user when the router could not.
    const HotspotStatus page = co_await _readStatus(gateway, status);
    // A page without a user gives an empty name, which _fetchFromApi turns into an absent
    // snapshot.
    co_return page.user.value_or(QString());
}

// status refers to a local of fetch. It stays valid across the waits because each step is awaited
// by its caller.
QCoro::Task<HotspotStatus> HotspotRepository::_readStatus(QString gateway, StatusRead& status) {
    // One status page per reading: the user lookup and the fallback share it.
    if (status)
        co_return *status;
    // Starting as unreachable leaves a usable value when the read below throws.
    HotspotStatus page = HotspotStatus::unreachable();
    try {
        page = co_await _statusParser->fetch(gateway);
    } catch (...) {
        // The reader reports its failures as values; this only keeps fetch from ever throwing.
        qCWarning(lcSession).noquote() << QStringLiteral("HotspotRepository.readStatus error: ") +
                                              errorText(std::current_exception());
    }
    // An unreachable page is kept too, so a failed read is not tried again in the same fetch. This
    // writes to the frame of fetch and not to the repository, so no lifetime test is needed first.
    status = page;
    co_return page;
}

// Members not named here, such as the profile, the limits and the expiry date, keep their
// defaults.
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

// Serves two decisions: fetch derives routerUnreachable from it, and _discoverUser uses it to give
// up instead of trying the status page for a name. Exceptions not thrown by the client give false.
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

// The kind is tested before the timeout flag, so a refused port is reported as such whatever the
// flag says.
HotspotReading::ApiProblem HotspotRepository::_describeApiError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RouterosApiException& apiError) {
        if (apiError.kind == RouterosApiException::Kind::ServiceRefused)
            return Problem::ServiceRefused;
        // A login reply cut short is a router gone silent as much as one that never spoke.
        return apiError.timeout ? Problem::TimedOut : Problem::Refused;
    } catch (...) {
        // Every socket failure reaches here as the client's own error, with its kind.
        return Problem::Failed;
    }
}

// Accepts a whole decimal number within qint64: "1048576" gives 1048576, while "12k" and "0" give
// nothing. A negative number is passed on.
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
