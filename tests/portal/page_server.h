#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A tiny HTTP/1.1 server on 127.0.0.1 (OS-assigned port) serving hand-made hotspot pages,
// able to misbehave the ways a gateway can: never answer, or stream a body without end.
class PageServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString target; // path and query, as sent
        QByteArray body;

        QString path() const { return target.section(u'?', 0, 0); }
        // The fields of a form-encoded body, in their order.
        QList<QPair<QString, QString>> formFields() const;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html";
        QByteArray location; // for redirects
        bool silent = false; // read the request, never answer
        enum class Endless { No, Body, ChunkedBody, Headers, Interim };
        // A body (plain or chunked), headers, or interim "100 Continue" answers that never end.
        Endless endless = Endless::No;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit PageServer(QObject* parent = nullptr);
    ~PageServer() override;

    bool listen();
    quint16 port() const { return _server.serverPort(); }
    // The gateway text the portal classes take: "127.0.0.1:<port>".
    QString gateway() const;

    void on(const QString& path, Handler handler);
    void page(const QString& path, const QByteArray& body, int status = 200);
    void redirect(const QString& path, const QByteArray& location, int status = 302);
    // Every request to an unknown path gets this (404 by default).
    void setFallback(Handler handler) { _fallback = std::move(handler); }

    QList<Request> requests() const { return _requests; }
    int count(const QString& path) const;

    static Reply silent();
    static Reply endless(Reply::Endless what = Reply::Endless::Body);

private:
    void _onConnection();
    void _onReadable(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const Request& request);
    void _feed(QTcpSocket* socket, Reply::Endless what);

    QTcpServer _server;
    QMap<QString, Handler> _handlers;
    Handler _fallback;
    QMap<QTcpSocket*, QByteArray> _pending;
    QList<Request> _requests;
};
