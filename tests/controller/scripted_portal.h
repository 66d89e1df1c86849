#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>

// A hotspot gateway on loopback whose status page is scripted reading by reading, so
// a test decides exactly what each refresh sees. A held status request is answered
// only when the test releases it, which lets a newer refresh overtake an older one.
class ScriptedPortal : public QObject {
    Q_OBJECT
public:
    ScriptedPortal();

    QString gateway() const;

    // A status page with the figures in the elements the reader looks for first;
    // an empty text leaves the figure out.
    static QByteArray page(const QString& uptime, const QString& timeLeft,
                           const QString& user = QString());
    // Queues the answer of the next /status request: a page, or a redirect to the login
    // page (no session) when page is empty.
    void queueStatus(const QByteArray& page, bool hold = false);
    void releaseHeld();
    int heldCount() const { return int(_held.size()); }

    // Stops listening and drops every connection: each later request is refused.
    void shutDown();

    bool logoutEndsSession = true;
    // Shuts down right after answering /logout, as a router that goes away would.
    bool shutDownAfterLogout = false;
    int statusRequests = 0;
    int loginPosts = 0;
    int logoutRequests = 0;
    QByteArray lastLoginBody;

private:
    struct Scripted {
        QByteArray page;
        bool hold = false;
    };
    void _onConnection();
    void _onData(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const QByteArray& path, const QByteArray& body);
    static void _reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body,
                       const QByteArray& extraHeaders = {});
    void _replyStatus(QTcpSocket* socket, const QByteArray& page);

    QTcpServer _server;
    QQueue<Scripted> _script;
    QByteArray _lastPage;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> _held;
};
