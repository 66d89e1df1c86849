#include "data/sources/routeros_api_client.h"

#include "core/utils/log.h"
#include "core/utils/signal_wait.h"
#include "core/utils/socket_connect.h"

#include <QPointer>
#include <QTcpSocket>

#include <typeinfo>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace {

using Kind = RouterosApiException::Kind;

QString typeNameOf(const std::exception& error) {
    const char* raw = typeid(error).name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        QString name = QString::fromUtf8(demangled);
        std::free(demangled);
        return name;
    }
#endif
    return QString::fromUtf8(raw);
}

// The type name and text of a caught error, for the exchange log.
std::pair<QString, QString> describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RouterosApiException& error) {
        return {QStringLiteral("RouterosApiException"), error.message};
    } catch (const std::exception& error) {
        return {typeNameOf(error), QString::fromUtf8(error.what())};
    } catch (...) {
        return {QStringLiteral("unknown"), QStringLiteral("erreur inconnue")};
    }
}

bool socketTimedOut(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::UnknownSocketError ||
           error == QAbstractSocket::SocketTimeoutError;
}

} // namespace

struct RouterosApiClient::Shared {
    RouterosApiBusyLock busy;
    RouterosApiLog log;
    // The sockets of what runs now (an exchange, a probe); aborted when the client goes.
    QList<QPointer<QAbstractSocket>> running;
    bool closed = false;

    void close() {
        closed = true;
        for (const QPointer<QAbstractSocket>& socket : std::as_const(running))
            if (socket)
                socket->abort();
    }

    // Lists a socket among the running ones for as long as it lives.
    class Running {
    public:
        Running(Shared& shared, QAbstractSocket* socket) : _shared(shared), _socket(socket) {
            _shared.running.append(socket);
        }
        ~Running() {
            _shared.running.removeIf([this](const QPointer<QAbstractSocket>& socket) {
                return !socket || socket == _socket;
            });
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Shared& _shared;
        QAbstractSocket* _socket;
    };
};

RouterosApiClient::RouterosApiClient() : _shared(std::make_shared<Shared>()) {}

RouterosApiClient::~RouterosApiClient() {
    _shared->close();
}

QString RouterosApiClient::logDump() const {
    return _shared->log.dump();
}

RouterosApiClient::Settings RouterosApiClient::_settings() const {
    return {
        .exchangeTimeout = exchangeTimeout,
        .probeTimeout = probeTimeout,
        .limits =
            {
                .connectTimeout = connectTimeout,
                .readTimeout = readTimeout,
                .settlePause = settlePause,
                .maxReplyBytes = maxReplyBytes,
                .words = {.maxWordLength = maxWordLength, .maxSentenceBytes = maxReplyBytes},
            },
    };
}

namespace {

RouterosApiException closedFailure() {
    return RouterosApiException(CatalogText(QStringLiteral("api_client_closed")), Kind::Cut);
}

} // namespace

// Static, with everything it uses in its own frame: the client may go while it waits.
QCoro::Task<QList<RouterosRow>> RouterosApiClient::_run(std::shared_ptr<Shared> shared,
                                                        Settings settings, RouterosTarget target,
                                                        QString command, QString proplist,
                                                        QStringList query) {
    auto turn = shared->busy.acquire();
    co_await turn;

    QList<RouterosRow> rows;
    std::exception_ptr failure;
    if (shared->closed) {
        failure = std::make_exception_ptr(closedFailure());
    } else {
        const QDeadlineTimer deadline = preciseDeadline(settings.exchangeTimeout);
        RouterosApiExchange exchange(shared->log, settings.limits, deadline);
        const Shared::Running running(*shared, exchange.socket());
        try {
            rows = co_await exchange.run(target, command, proplist, query);
        } catch (...) {
            failure = shared->closed ? std::make_exception_ptr(closedFailure())
                                     : std::current_exception();
        }
    }

    if (failure) {
        const auto [type, text] = describe(failure);
        shared->log.add(QStringLiteral("[error] ") + type + QStringLiteral(": ") + text);
        qCWarning(lcApi).noquote() << QStringLiteral("RouterosApiClient — échec ") + command +
                                          QStringLiteral(" sur ") + target.host + QLatin1Char(':') +
                                          QString::number(target.port) + QLatin1Char('\n') +
                                          shared->log.dump();
        shared->busy.release();
        std::rethrow_exception(failure);
    }
    shared->busy.release();
    co_return rows;
}

// ---- Queries -----------------------------------------------------------------------

QCoro::Task<std::optional<RouterosRow>>
RouterosApiClient::_firstMatch(QCoro::Task<QList<RouterosRow>> reply, QString filterName,
                               QString filterValue) {
    const QList<RouterosRow> rows = co_await std::move(reply);
    // Only the row asked for: a router that ignores the query word lists everybody's, and
    // another customer's session or voucher is never ours.
    for (const RouterosRow& row : rows)
        if (row.value(filterName) == filterValue)
            co_return row;
    co_return std::nullopt;
}

QCoro::Task<std::optional<RouterosRow>>
RouterosApiClient::_query(RouterosTarget target, const QString& command, const QString& proplist,
                          QString filterName, QString filterValue) {
    const QStringList query{QLatin1Char('?') + filterName + QLatin1Char('=') + filterValue};
    // Named arguments: GCC 12 copies a temporary argument of a coroutine without its move.
    Settings settings = _settings();
    QCoro::Task<QList<RouterosRow>> rows =
        _run(_shared, std::move(settings), std::move(target), command, proplist, query);
    return _firstMatch(std::move(rows), std::move(filterName), std::move(filterValue));
}

QCoro::Task<std::optional<RouterosRow>> RouterosApiClient::fetchActiveSession(RouterosTarget target,
                                                                              QString userName) {
    return _query(std::move(target), QStringLiteral("/ip/hotspot/active/print"),
                  QStringLiteral("user,address,mac-address,login-by,uptime,"
                                 "session-time-left,idle-time,bytes-in,bytes-out"),
                  QStringLiteral("user"), std::move(userName));
}

QCoro::Task<std::optional<RouterosRow>>
RouterosApiClient::fetchActiveSessionByAddress(RouterosTarget target, QString address) {
    return _query(std::move(target), QStringLiteral("/ip/hotspot/active/print"),
                  QStringLiteral("user,address"), QStringLiteral("address"), std::move(address));
}

QCoro::Task<std::optional<RouterosRow>> RouterosApiClient::fetchUser(RouterosTarget target,
                                                                     QString userName) {
    return _query(std::move(target), QStringLiteral("/ip/hotspot/user/print"),
                  QStringLiteral("name,profile,comment,limit-uptime,limit-bytes-total"),
                  QStringLiteral("name"), std::move(userName));
}

QCoro::Task<std::optional<RouterosRow>> RouterosApiClient::fetchProfile(RouterosTarget target,
                                                                        QString profileName) {
    return _query(std::move(target), QStringLiteral("/ip/hotspot/user/profile/print"),
                  QStringLiteral("name,rate-limit"), QStringLiteral("name"),
                  std::move(profileName));
}

QCoro::Task<ApiTestResult> RouterosApiClient::testConnection(RouterosTarget target) {
    Settings settings = _settings();
    return _testConnection(_shared, std::move(settings), std::move(target));
}

QCoro::Task<ApiTestResult> RouterosApiClient::_testConnection(std::shared_ptr<Shared> shared,
                                                              Settings settings,
                                                              RouterosTarget target) {
    const QString portText = QString::number(target.port);
    {
        // A quick look at the port first, so a closed service answers in seconds.
        QTcpSocket probe;
        const Shared::Running running(*shared, &probe);
        const bool reached =
            co_await connectWithin(&probe, target.host, target.port, settings.probeTimeout);
        const QAbstractSocket::SocketError error = probe.error();
        const QString errorText = probe.errorString();
        probe.abort();
        if (shared->closed)
            co_return ApiTestResult{.text = closedFailure().text};
        if (!reached) {
            if (socketTimedOut(error))
                co_return ApiTestResult{.text = CatalogText(QStringLiteral("api_test_port_timeout"),
                                                            {portText, target.host})};
            co_return ApiTestResult{.text = CatalogText(QStringLiteral("api_test_port_error"),
                                                        {portText, target.host, errorText})};
        }
    }

    ApiTestResult result;
    try {
        const QStringList noQuery;
        QCoro::Task<QList<RouterosRow>> reply =
            _run(shared, std::move(settings), target, QStringLiteral("/system/identity/print"),
                 QStringLiteral("name"), noQuery);
        const QList<RouterosRow> rows = co_await std::move(reply);
        QString name = QStringLiteral("?");
        if (!rows.isEmpty() &&
            !rows.first().value(QStringLiteral("name")).value_or(QString()).isEmpty())
            name = *rows.first().value(QStringLiteral("name"));
        result = {.ok = true, .text = CatalogText(QStringLiteral("api_test_ok"), {name})};
    } catch (const RouterosApiException& error) {
        result.text = error.text;
    } catch (const std::exception& error) {
        result.text =
            CatalogText(QStringLiteral("api_test_failed"), {QString::fromUtf8(error.what())});
    } catch (...) {
        result.text = CatalogText(QStringLiteral("api_test_failed_unknown"));
    }
    co_return result;
}
