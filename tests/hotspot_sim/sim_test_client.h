#pragma once

#include "data/sources/routeros_words.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

// Small clients for the simulator's tests: plain HTTP requests that do not follow
// redirects, and a raw RouterOS API connection. Waits spin the event loop, since the
// simulator runs in the same thread.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QString location;
};

HttpReply httpGet(QNetworkAccessManager& network, const QUrl& url);
HttpReply httpPost(QNetworkAccessManager& network, const QUrl& url, const QByteArray& form);

class ApiTestClient {
public:
    bool connectTo(quint16 port);
    void send(const QStringList& words);
    void sendRaw(const QByteArray& bytes);
    // The next sentence, or absent when none came within the time.
    std::optional<QStringList> read(int timeoutMs = 3000);
    // Sentences up to and including the one that holds "!done".
    QList<QStringList> readReply(int timeoutMs = 3000);
    // Logs in with the plain login; true on "!done".
    bool login(const QString& user, const QString& password);
    // Every byte received so far and not yet taken by read(), after waiting that long.
    QByteArray rawAfter(int waitMs);
    bool waitClosed(int timeoutMs = 3000);
    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }

private:
    QTcpSocket _socket;
    RouterosSentenceReader _reader;
};

// The value of "=name=value" in a sentence, or absent.
std::optional<QString> wordValue(const QStringList& sentence, const QString& name);
