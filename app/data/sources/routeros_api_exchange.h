#pragma once

#include "data/sources/routeros_api_connection.h"
#include "data/sources/routeros_api_log.h"
#include "data/sources/routeros_api_row.h"
#include "data/sources/routeros_target.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

// One exchange with the router's API on a connection of its own: connect, log in, send
// one command and collect the reply rows up to its "!done". Failures raise
// RouterosApiException. It writes to a log it does not own, which must outlive it.
class RouterosApiExchange {
public:
    RouterosApiExchange(RouterosApiLog& log, RouterosApiConnection::Limits limits,
                        QDeadlineTimer deadline);

    // Rows one reply may hold: more is a router gone wrong, not an answer.
    static constexpr int maxReplyRows = 1000;

    QCoro::Task<QList<RouterosRow>> run(RouterosTarget target, QString command, QString proplist,
                                        QStringList query);

    // The connection's socket, there from construction until the exchange closes; aborting
    // it ends the exchange at its next step.
    QAbstractSocket* socket() const { return _connection.socket(); }

    // The wire format and the challenge login.
    // Throws std::length_error for a word no length prefix can carry.
    static void writeWord(QByteArray& buffer, const QString& word);
    static QString challengeResponse(const QString& challenge, const QString& password);
    // Throws std::invalid_argument for a pair that is not hexadecimal.
    static QByteArray hexToBytes(const QString& hex);

private:
    struct _ApiResponse {
        bool done = false;
        bool trap = false;
        QString message;
        QString ret;
        QString errorText() const;
    };

    QCoro::Task<> _connect(QString host, quint16 port);
    QCoro::Task<> _login(QString user, QString password);
    void _writeLogin(const QString& user, const QString& password,
                     const std::optional<QString>& response);
    QCoro::Task<_ApiResponse> _readResponse();
    QCoro::Task<QList<RouterosRow>> _readRows();
    QCoro::Task<QStringList> _readSentence();
    [[noreturn]] void _throwReplyFailure() const;

    RouterosApiLog& _log;
    RouterosApiConnection _connection;
    bool _lastReadInterrupted = false;
};
