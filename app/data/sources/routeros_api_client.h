#pragma once

#include "core/utils/duration.h"
#include "data/sources/routeros_api_busy.h"
#include "data/sources/routeros_api_connection.h"
#include "data/sources/routeros_api_exception.h"
#include "data/sources/routeros_api_log.h"
#include "data/sources/routeros_api_row.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <optional>

// A client of the RouterOS API (length-prefixed words over TCP). Every exchange opens
// its own connection, logs in, sends one command, collects the reply rows up to its
// "!done" and closes; exchanges of one client run strictly one after another. Failures
// raise RouterosApiException; a reply that does not arrive whole is a failure, never a
// partial answer. The exchange log keeps the latest entries for diagnosis and never
// holds the password.
class RouterosApiClient {
public:
    RouterosApiClient() = default;
    RouterosApiClient(const RouterosApiClient&) = delete;
    RouterosApiClient& operator=(const RouterosApiClient&) = delete;

    int port = 8728;

    // Time limits; tests shorten them.
    Duration connectTimeout = std::chrono::seconds(10);
    Duration readTimeout = std::chrono::seconds(10);     // per period of silence
    Duration exchangeTimeout = std::chrono::seconds(10); // connection attempt to "!done"
    Duration settlePause = std::chrono::milliseconds(600);
    Duration probeTimeout = std::chrono::seconds(3);

    // Words longer than this are refused on reading; replies hold short words only.
    static constexpr qint64 maxWordLength = 1024 * 1024;
    // What one reply may hold: more is a router gone wrong, not an answer.
    static constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;
    static constexpr int maxReplyRows = 1000;
    static constexpr int maxLogEntries = RouterosApiLog::maxEntries;

    QCoro::Task<std::optional<RouterosRow>> fetchActiveSession(QString host, QString apiPassword,
                                                               QString apiUser, QString userName);
    QCoro::Task<std::optional<RouterosRow>> fetchActiveSessionByAddress(QString address,
                                                                        QString host,
                                                                        QString apiPassword,
                                                                        QString apiUser);
    QCoro::Task<std::optional<RouterosRow>> fetchUser(QString host, QString apiPassword,
                                                      QString apiUser, QString userName);
    QCoro::Task<std::optional<RouterosRow>> fetchProfile(QString host, QString apiPassword,
                                                         QString profileName, QString apiUser);
    // A text for the user in every expected case; never leaves the client busy.
    QCoro::Task<QString> testConnection(QString host, QString apiPassword, QString apiUser);

    QString logDump() const { return _log.dump(); }

    // Pure helpers of the wire format and the challenge login, public for tests.
    // Throws std::length_error for a word no length prefix can carry.
    static void _writeWord(QByteArray& buffer, const QString& word);
    static QString _challengeResponse(const QString& challenge, const QString& password);
    // Throws std::invalid_argument for a pair that is not hexadecimal.
    static QByteArray _hexToBytes(const QString& hex);

private:
    struct _ApiResponse {
        bool done = false;
        bool trap = false;
        QString message;
        QString ret;
        QString errorText() const;
    };

    QCoro::Task<QList<RouterosRow>> _run(QString host, QString password, QString command,
                                         QString proplist, QString user, QStringList query = {});
    QCoro::Task<std::optional<RouterosRow>> _query(QString host, QString password, QString command,
                                                   QString proplist, QString user,
                                                   QString filterName, QString filterValue);

    QCoro::Task<> _connect(RouterosApiConnection& connection, QString host);
    QCoro::Task<> _login(RouterosApiConnection& connection, QString user, QString password);
    void _writeLogin(RouterosApiConnection& connection, const QString& user,
                     const QString& password, const std::optional<QString>& response);
    QCoro::Task<_ApiResponse> _readResponse(RouterosApiConnection& connection);
    QCoro::Task<QList<RouterosRow>> _readRows(RouterosApiConnection& connection);
    QCoro::Task<QStringList> _readSentence(RouterosApiConnection& connection);
    [[noreturn]] void _throwReplyFailure(const RouterosApiConnection& connection);
    RouterosApiConnection::Limits _limits() const;

    RouterosApiBusyLock _busy;
    RouterosApiLog _log;
    bool _lastReadInterrupted = false;
};
