#pragma once

#include "core/localization/catalog_text.h"
#include "core/utils/duration.h"
#include "data/sources/routeros_api_busy.h"
#include "data/sources/routeros_api_connection.h"
#include "data/sources/routeros_api_exception.h"
#include "data/sources/routeros_api_exchange.h"
#include "data/sources/routeros_api_log.h"
#include "data/sources/routeros_api_row.h"
#include "data/sources/routeros_target.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// The outcome of a connection test: whether the router answered the query, and the text
// for the user (its name, or what failed).
struct ApiTestResult {
    bool ok = false;
    CatalogText text;
};

// A client of the RouterOS API (length-prefixed words over TCP). Every exchange opens
// its own connection, logs in, sends one command, collects the reply rows up to its
// "!done" and closes; exchanges of one client run strictly one after another. Failures
// raise RouterosApiException; a reply that does not arrive whole is a failure, never a
// partial answer. The exchange log keeps the latest entries for diagnosis and never
// holds the password.
class RouterosApiClient {
public:
    RouterosApiClient();
    // Ends the exchange under way (its awaiter gets a failure) and every one waiting for
    // its turn; none of them touches the client again.
    ~RouterosApiClient();
    RouterosApiClient(const RouterosApiClient&) = delete;
    RouterosApiClient& operator=(const RouterosApiClient&) = delete;

    // Time limits; tests shorten them. An exchange takes them as they are when it is asked.
    Duration connectTimeout = std::chrono::seconds(10);
    Duration readTimeout = std::chrono::seconds(10);     // per period of silence
    Duration exchangeTimeout = std::chrono::seconds(10); // connection attempt to "!done"
    Duration settlePause = std::chrono::milliseconds(600);
    Duration probeTimeout = std::chrono::seconds(3);

    // Words longer than this are refused on reading; replies hold short words only.
    static constexpr qint64 maxWordLength = 1024 * 1024;
    // What one reply may hold: more is a router gone wrong, not an answer.
    static constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;
    static constexpr int maxReplyRows = RouterosApiExchange::maxReplyRows;
    static constexpr int maxLogEntries = RouterosApiLog::maxEntries;

    // The queries: the one row the router lists for the name or address asked, or absent.
    QCoro::Task<std::optional<RouterosRow>> fetchActiveSession(RouterosTarget target,
                                                               QString userName);
    QCoro::Task<std::optional<RouterosRow>> fetchActiveSessionByAddress(RouterosTarget target,
                                                                        QString address);
    QCoro::Task<std::optional<RouterosRow>> fetchUser(RouterosTarget target, QString userName);
    QCoro::Task<std::optional<RouterosRow>> fetchProfile(RouterosTarget target,
                                                         QString profileName);
    // A text for the user in every expected case; never leaves the client busy.
    QCoro::Task<ApiTestResult> testConnection(RouterosTarget target);

    QString logDump() const;

private:
    // What the exchanges share and keep while they run, so that none of them depends on
    // the client itself once it has started.
    struct Shared;
    // The client's settings as they were when an exchange was asked for.
    struct Settings {
        Duration exchangeTimeout{};
        Duration probeTimeout{};
        RouterosApiConnection::Limits limits;
    };

    Settings _settings() const;
    QCoro::Task<std::optional<RouterosRow>> _query(RouterosTarget target, const QString& command,
                                                   const QString& proplist, QString filterName,
                                                   QString filterValue);
    static QCoro::Task<QList<RouterosRow>> _run(std::shared_ptr<Shared> shared, Settings settings,
                                                RouterosTarget target, QString command,
                                                QString proplist, QStringList query);
    static QCoro::Task<std::optional<RouterosRow>>
    _firstMatch(QCoro::Task<QList<RouterosRow>> rows, QString filterName, QString filterValue);
    static QCoro::Task<ApiTestResult> _testConnection(std::shared_ptr<Shared> shared,
                                                      Settings settings, RouterosTarget target);

    std::shared_ptr<Shared> _shared;
};
