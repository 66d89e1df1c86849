#pragma once

#include "data/models/session_snapshot.h"
// The services are public fields that callers use through the repository.
#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>

// Produces one SessionSnapshot per refresh: from the RouterOS API when the zone's API
// account is set (full picture), otherwise or on failure from the hotspot's status page.
// Why the API picture is missing is kept in lastApiError as a translation key.
class HotspotRepository {
public:
    HotspotRepository(RouterosApiClient* apiClient, HotspotStatusParser* statusParser,
                      HotspotLogin* hotspotLogin);

    // Shared services, not owned. hotspotLogin is only carried for the session controller.
    RouterosApiClient* apiClient;
    HotspotStatusParser* statusParser;
    HotspotLogin* hotspotLogin;

    // rest_session_not_found, rest_timeout, rest_refused, rest_api_refused or rest_generic;
    // absent when the API answered or was not asked. Set by the latest fetch.
    std::optional<QString> lastApiError;
    // Neither the API (when asked) nor the status page could be reached by the latest
    // fetch: its snapshot says nothing about the session.
    bool lastRouterUnreachable = false;
    // The remembered user name had no session, and the latest fetch found this computer's
    // session under the snapshot's `user` instead.
    bool lastUserRediscovered = false;

    // Never fails. `voucher` is the remembered user name, possibly empty. The repository may
    // go while a fetch waits: the fetch then ends with a reading that shows no session,
    // without touching it again. The services must outlive it.
    QCoro::Task<SessionSnapshot> fetch(QString gateway, QString apiUser, QString apiPassword,
                                       QString voucher);

    // The host the API is reached on: a gateway text may carry the web port
    // ("127.0.0.1:8080"); the API listens on its own port of the same host.
    static QString apiHost(const QString& gateway);

    // This computer's address facing the gateway; replaceable for tests.
    QCoro::Task<std::optional<QString>> (*localIpForGateway)(QString gateway);

    static QString _describeApiError(const std::exception_ptr& error);
    static std::optional<qint64> _parseInt(const std::optional<QString>& text);

private:
    QCoro::Task<std::optional<SessionSnapshot>> _fetchFromApi(QString gateway, QString apiUser,
                                                              QString apiPassword, QString voucher);
    QCoro::Task<std::optional<SessionSnapshot>> _rediscoverUser(QString gateway, QString apiUser,
                                                                QString apiPassword,
                                                                QString remembered,
                                                                SessionSnapshot apiSnapshot);
    QCoro::Task<QString> _discoverUser(QString gateway, QString apiUser, QString apiPassword);
    QCoro::Task<HotspotStatus> _readStatus(QString gateway);
    static SessionSnapshot _fromStatus(const HotspotStatus& status);
    static bool _isUnreached(const std::exception_ptr& error);

    // The status page as read during the current fetch.
    std::optional<HotspotStatus> _status;
    // Goes with the repository; each step watches it after every wait.
    QObject _lifetime;
};
