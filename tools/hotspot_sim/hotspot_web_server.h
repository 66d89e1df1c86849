#pragma once

#include <QHostAddress>
#include <QHttpServer>

class HotspotSim;
class QHttpServerRequest;
class QHttpServerResponse;

// The hotspot's pages over HTTP: /login (page and form post), /status, /logout, /md5.js;
// and /sim/end-session, the simulator's own, which ends sessions from outside.
class HotspotWebServer {
public:
    explicit HotspotWebServer(HotspotSim& sim);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return _port; }

private:
    QHttpServerResponse _loginPage(const QHttpServerRequest& request);
    QHttpServerResponse _loginPost(const QHttpServerRequest& request);
    QHttpServerResponse _login(const QHttpServerRequest& request,
                               const QList<QPair<QString, QString>>& fields);
    QHttpServerResponse _page(const QHttpServerRequest& request, const QString& dst,
                              const QString& username, const QString& error);
    QHttpServerResponse _status(const QHttpServerRequest& request);
    QHttpServerResponse _logout(const QHttpServerRequest& request);
    QHttpServerResponse _endSession(const QHttpServerRequest& request);
    QHttpServerResponse _root(const QHttpServerRequest& request);

    HotspotSim& _sim;
    QHttpServer _server;
    quint16 _port = 0;
};
