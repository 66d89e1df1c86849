/*
 * Plays a loopback HTTP server for controller tests. Bytes from a connection gather in a
 * per-socket buffer, are cut into whole requests and go to one dispatcher that picks the answer by
 * path. Status answers come from a queue filled by the test, and the last one repeats once the
 * queue is empty. A held answer waits with its socket until the test releases it.
 */
#include "scripted_portal.h"

ScriptedPortal::ScriptedPortal() {
    // Port 0 lets the system pick a free port, which gateway() then reads back.
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, &ScriptedPortal::_onConnection);
}

QString ScriptedPortal::gateway() const {
    return QStringLiteral("127.0.0.1:%1").arg(_server.serverPort());
}

QByteArray ScriptedPortal::page(const QString& uptime, const QString& timeLeft,
                                const QString& user) {
    QString html = QStringLiteral("<html><body><table>");
    if (!user.isEmpty())
        html += QStringLiteral("<tr><td>Utilisateur : %1</td></tr>").arg(user);
    if (!uptime.isEmpty())
        html += QStringLiteral("<tr><td id=\"upt1\">%1</td></tr>").arg(uptime);
    if (!timeLeft.isEmpty())
        html += QStringLiteral("<tr><td id=\"stl\">%1</td></tr>").arg(timeLeft);
    // This row is always present, so a built page is never empty and cannot be taken for the "no
    // session" answer.
    html += QStringLiteral("<tr><td>1.0 MiB / 2.0 MiB</td></tr></table></body></html>");
    return html.toUtf8();
}

void ScriptedPortal::queueStatus(const QByteArray& page, bool hold) {
    _script.enqueue({page, hold});
}

void ScriptedPortal::releaseHeld() {
    // The list is emptied before any reply goes out; answers then leave in the order their
    // requests came. A socket deleted meanwhile reads as null and is skipped.
    const auto held = std::exchange(_held, {});
    for (const auto& [socket, page] : held)
        if (socket)
            _replyStatus(socket, page);
}

void ScriptedPortal::shutDown() {
    _server.close();
    // Written replies still reach the client; then the connection ends.
    for (QTcpSocket* socket : _server.findChildren<QTcpSocket*>())
        socket->disconnectFromHost();
}

void ScriptedPortal::_onConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onData(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedPortal::_onData(QTcpSocket* socket) {
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // One read may bring part of a request or several, so the loop runs until no complete request
    // is left.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // With headerEnd 40 and a length of 12, 56 bytes are needed: the head, the 4-byte blank
        // line and the body.
        if (buffer.size() < headerEnd + 4 + length)
            break;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        _answer(socket, requestLine.value(0) + ' ' + requestLine.value(1), body);
    }
    // The unfinished tail is kept for the next readyRead.
    socket->setProperty("buffer", buffer);
}

void ScriptedPortal::_answer(QTcpSocket* socket, const QByteArray& request,
                             const QByteArray& body) {
    const QByteArray path = request.mid(request.indexOf(' ') + 1);
    if (path.startsWith("/status")) {
        ++statusRequests;
        // A replayed page is never held, even if it was first queued with hold. Before anything is
        // queued it is empty, which gives the redirect.
        Scripted next = _script.isEmpty() ? Scripted{_lastPage, false} : _script.dequeue();
        _lastPage = next.page;
        if (next.hold)
            _held.append({socket, next.page});
        else
            _replyStatus(socket, next.page);
    } else if (path.startsWith("/login") && request.startsWith("POST")) {
        ++loginPosts;
        lastLoginBody = body;
        _reply(socket, "200 OK", "<html>ok</html>");
    } else if (path.startsWith("/login")) {
        _reply(socket, "200 OK",
               "<html><form name=\"sendin\" action=\"/login\" method=\"post\">"
               "<input type=\"hidden\" name=\"dst\" value=\"\"></form></html>");
    } else if (path.startsWith("/logout")) {
        ++logoutRequests;
        // Both must go, or a later status request would still show the session.
        if (logoutEndsSession) {
            _script.clear();
            _lastPage.clear();
        }
        _reply(socket, "200 OK", "<html>bye</html>");
        if (shutDownAfterLogout)
            QMetaObject::invokeMethod(this, &ScriptedPortal::shutDown, Qt::QueuedConnection);
    } else {
        _reply(socket, "404 Not Found", "");
    }
}

void ScriptedPortal::_replyStatus(QTcpSocket* socket, const QByteArray& page) {
    // Each extra header needs its own line ending, since _reply pastes the text in as is.
    if (page.isEmpty())
        _reply(socket, "302 Found", "", "Location: /login\r\n");
    else
        _reply(socket, "200 OK", page, "Content-Type: text/html; charset=utf-8\r\n");
}

void ScriptedPortal::_reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body,
                            const QByteArray& extraHeaders) {
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n" + extraHeaders + "Connection: keep-alive\r\n\r\n" + body);
}
