#pragma once

#include "core/utils/duration.h"
#include "core/utils/one_shot_signal.h"
#include "data/sources/routeros_api_exception.h"
#include "data/sources/routeros_api_row.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// A client of the RouterOS API (length-prefixed words over TCP). Every exchange opens
// its own connection, logs in, sends one command, collects the reply rows and closes;
// exchanges of one client run strictly one after another. Failures raise
// RouterosApiException; the exchange log keeps the latest entries for diagnosis and
// never holds the password.
class RouterosApiClient {
public:
    RouterosApiClient();
    ~RouterosApiClient();
    RouterosApiClient(const RouterosApiClient&) = delete;
    RouterosApiClient& operator=(const RouterosApiClient&) = delete;

    int port = 8728;

    // Time limits; tests shorten them.
    Duration connectTimeout = std::chrono::seconds(10);
    Duration readTimeout = std::chrono::seconds(10); // per period of silence, not per reply
    Duration settlePause = std::chrono::milliseconds(600);
    Duration probeTimeout = std::chrono::seconds(3);

    // Words longer than this are refused on reading; replies hold short words only.
    static constexpr qint64 maxWordLength = 1024 * 1024;
    static constexpr int maxLogEntries = 60;
    // Unread bytes, and bytes of one sentence, beyond which the peer counts as flooding.
    static constexpr qint64 maxBufferedBytes = 4 * 1024 * 1024;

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

    QCoro::Task<> close();
    QString logDump() const;

    // Pure helpers of the wire format and the challenge login, public for tests.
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

    void _consume(qsizetype count);
    void _clearReceived();
    static QString _maskedForLog(const QString& word);
    static QString _maskedForLog(const QStringList& words, const QString& separator);
    QCoro::Task<QList<RouterosRow>> _run(QString host, QString password, QString command,
                                         QString proplist, QString user, QStringList query = {});
    QCoro::Task<std::optional<RouterosRow>> _query(QString host, QString password, QString command,
                                                   QString proplist, QString user,
                                                   QString filterName, QString filterValue);
    QCoro::Task<> _acquireBusy();
    void _releaseBusy();

    QCoro::Task<> _connect(QString host);
    QCoro::Task<> _login(QString user, QString password);
    void _writeLogin(QByteArray& buffer, const QString& user, const QString& password,
                     const std::optional<QString>& response);
    QCoro::Task<_ApiResponse> _readResponse();
    QCoro::Task<QList<RouterosRow>> _readRows();
    void _socketClosed();
    void _ajouterLog(const QString& entry);
    void _onReadyRead();
    void _drainSocket();

    QCoro::Task<bool> _waitForData();
    QCoro::Task<std::optional<quint8>> _readByte();
    QCoro::Task<std::optional<QString>> _readWord();
    QCoro::Task<QStringList> _readSentence();

    struct _DeleteLater {
        void operator()(QTcpSocket* socket) const;
    };

    QByteArray _rxBuffer;
    qsizetype _rxPos = 0; // bytes of _rxBuffer already read
    std::shared_ptr<OneShotSignal> _dataWaiter;
    bool _disconnected = true;
    bool _lastReadInterrupted = false;

    std::unique_ptr<QTcpSocket, _DeleteLater> _socket;
    QList<QMetaObject::Connection> _subscription;
    std::shared_ptr<OneShotSignal> _busy;
    QStringList _log;
};
