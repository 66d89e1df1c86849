#pragma once

#include "data/models/session_snapshot.h"
#include "data/repositories/hotspot_reading.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_target.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>

class RouterosApiClient;

// Produces one reading per refresh: from the RouterOS API when the zone's API account is
// set (full picture), otherwise or on failure from the hotspot's status page, with why the
// API picture is missing.
class HotspotRepository {
public:
    // The services are shared, not owned, and must outlive the repository.
    HotspotRepository(RouterosApiClient* apiClient, HotspotStatusParser* statusParser);

    // Never fails. `api` is the router's API and the zone's account (asked only when both
    // parts are set); `voucher` is the remembered user name, possibly empty. The repository
    // may go while a fetch waits: the fetch then ends with a reading that shows no session,
    // without touching it again.
    QCoro::Task<HotspotReading> fetch(QString gateway, RouterosTarget api, QString voucher);

    // This computer's address facing the gateway; replaceable for tests.
    QCoro::Task<std::optional<QString>> (*localIpForGateway)(QString gateway);

    static HotspotReading::ApiProblem _describeApiError(const std::exception_ptr& error);
    static std::optional<qint64> _parseInt(const std::optional<QString>& text);

private:
    // The status page as read during one fetch: the user lookup and the fallback share it.
    using StatusRead = std::optional<HotspotStatus>;

    QCoro::Task<std::optional<SessionSnapshot>> _fetchFromApi(QString gateway, RouterosTarget api,
                                                              QString voucher, StatusRead& status);
    QCoro::Task<std::optional<HotspotReading>> _rediscoverUser(QString gateway, RouterosTarget api,
                                                               QString remembered,
                                                               SessionSnapshot apiSnapshot,
                                                               StatusRead& status);
    QCoro::Task<QString> _discoverUser(QString gateway, RouterosTarget api, StatusRead& status);
    QCoro::Task<HotspotStatus> _readStatus(QString gateway, StatusRead& status);
    static SessionSnapshot _fromStatus(const HotspotStatus& status);
    static bool _isUnreached(const std::exception_ptr& error);

    RouterosApiClient* _apiClient;
    HotspotStatusParser* _statusParser;
    // Goes with the repository; each step watches it after every wait.
    QObject _lifetime;
};
