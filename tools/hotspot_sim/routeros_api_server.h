#pragma once

#include "data/sources/routeros_words.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <functional>

class HotspotSim;
class QTcpSocket;

// The RouterOS API on TCP: login (plain, or the challenge of older routers), the four
// print commands of the hotspot tables and the identity, and the faults tests ask for.
class RouterosApiServer : public QObject {
    Q_OBJECT
public:
    explicit RouterosApiServer(HotspotSim& sim);
    ~RouterosApiServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return _server.serverPort(); }
    int connectionCount() const { return _connectionCount; }

private:
    void _accept();

    HotspotSim& _sim;
    QTcpServer _server;
    int _connectionCount = 0;
};

// One client connection: reads sentences, answers each in one write.
class RouterosApiServerConnection : public QObject {
    Q_OBJECT
public:
    RouterosApiServerConnection(HotspotSim& sim, QTcpSocket* socket, QObject* parent);

private:
    using Sentences = QList<QStringList>;

    void _readAll();
    void _handle(QStringList words);
    Sentences _login(const QStringList& words);
    Sentences _print(const QString& menu, const QStringList& words);
    Sentences _remove(const QStringList& words);
    // The menu a print command names, or the error text of an unknown command.
    static bool _resolve(const QString& command, QString* menu, QString* unknownWord);
    static Sentences _trap(const QString& message);
    void _reply(Sentences reply, const QString& tag, bool faultApplies);
    void _misbehave(const Sentences& reply);
    void _drip(const QByteArray& bytes);
    void _stream(std::function<QByteArray()> next);
    void _fill();
    void _reset();

    HotspotSim& _sim;
    QTcpSocket* _socket;
    RouterosSentenceReader _reader;
    QByteArray _challenge; // of the legacy login, while one is pending
    bool _loggedIn = false;
    std::function<QByteArray()> _next; // of a reply without end
    bool _stalled = false;             // a fault stopped this connection: it stays open and silent
};
